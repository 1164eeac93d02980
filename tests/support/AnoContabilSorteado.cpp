#include "AnoContabilSorteado.h"

#include "Controls.h"
#include "DataSet.h"
#include "DbControls.h"
#include "Field.h"
#include "Output.h"
#include "PtBr.h"
#include "Sorteio.h"
#include "TavoCtb70.h"
#include "uArquivoDominio.h"
#include "uCtbCamposConta.h"
#include "uCtbLancamentoCorrelacionados.h"
#include "uCtbPlanoContas.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDominioImportacao.h"
#include "uCtbRotinaMensalImportarTexto.h"
#include "uDataCtb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace ctb::test {

namespace {

QString reais(Currency c) { return ptbr::formatNumber(c, QStringLiteral("#,##0.00")); }

QString texto(ViaLancamento v)
{
    switch (v) {
    case ViaLancamento::Diario: return QStringLiteral("diário");
    case ViaLancamento::Correlacionados: return QStringLiteral("correlacionados");
    case ViaLancamento::Texto: return QStringLiteral("arquivo texto, uma linha por perna");
    case ViaLancamento::TextoPares: return QStringLiteral("arquivo texto, um par por linha");
    case ViaLancamento::Dominio: return QStringLiteral("arquivo Domínio");
    }
    return {};
}

// A whole amount of cents from 1,00 to 20.000,00.
Currency valor(Sorteio& s) { return Currency::fromRaw(s.entre(100, 2000000) * 100); }

// An account of the pool, or of those without a required cost centre; the
// account the chart adds, from the month after the changes.
int sortearConta(Sorteio& s, int mes, bool semCentroExigido, int excetoConta, bool comNova)
{
    std::vector<int> contas;
    for (int c : ContasSorteaveis())
        if (c != excetoConta && !(semCentroExigido && ExigeCentro(c)))
            contas.push_back(c);
    if (comNova && mes > AnoContabilSorteado::MesDasMudancas && excetoConta != 960)
        contas.push_back(960);
    return s.um(contas);
}

int sortearCentro(Sorteio& s, int conta)
{
    if (ExigeCentro(conta))
        return int(s.entre(1, 3));
    return s.chance(30) ? int(s.entre(1, 3)) : 0;
}

LancamentoSorteado lancamento(Sorteio& s, int mes)
{
    LancamentoSorteado l;
    const int peso = int(s.entre(1, 100));
    l.via = peso <= 40   ? ViaLancamento::Diario
            : peso <= 60 ? ViaLancamento::Correlacionados
            : peso <= 75 ? ViaLancamento::Texto
            : peso <= 85 ? ViaLancamento::TextoPares
                         : ViaLancamento::Dominio;
    l.data = QDate(AnoContabilSorteado::Ano, mes, int(s.entre(1, 28)));
    l.historico = QStringLiteral("Lançamento %1").arg(s.entre(1, 99999));
    const bool dominio = l.via == ViaLancamento::Dominio;
    switch (l.via) {
    case ViaLancamento::Diario: l.lote = 100 + mes; break;
    case ViaLancamento::Correlacionados: l.lote = 200 + mes; break;
    case ViaLancamento::Texto:
    case ViaLancamento::TextoPares: l.lote = 300 + mes; break;
    // A Domínio file's batch posts into the lot of its place in the file: its first.
    case ViaLancamento::Dominio: l.lote = 1; break;
    }
    // A pair; a correlated group or a text file of rows may take more legs on one side.
    const int debitos = l.via == ViaLancamento::Correlacionados || l.via == ViaLancamento::Texto ? int(s.entre(1, 3)) : 1;
    const int creditos = debitos == 1 && (l.via == ViaLancamento::Correlacionados || l.via == ViaLancamento::Texto)
                             ? int(s.entre(1, 3))
                             : 1;
    Currency total;
    std::vector<PernaSorteada> d, c;
    for (int i = 0; i < std::max(debitos, creditos); ++i) {
        PernaSorteada p;
        p.conta = sortearConta(s, mes, dominio, 0, !dominio);
        p.debito = valor(s);
        total += p.debito;
        d.push_back(p);
    }
    // The side of one leg takes the whole; the other is split.
    if (debitos < creditos) {
        std::swap(d, c);
        for (PernaSorteada& p : c)
            std::swap(p.debito, p.credito);
        PernaSorteada p;
        p.conta = sortearConta(s, mes, dominio, c.front().conta, !dominio);
        p.debito = total;
        d.push_back(p);
    } else {
        PernaSorteada p;
        p.conta = sortearConta(s, mes, dominio, d.front().conta, !dominio);
        p.credito = total;
        c.push_back(p);
    }
    for (auto* lado : {&d, &c})
        for (PernaSorteada& p : *lado) {
            p.centro = dominio ? 0 : sortearCentro(s, p.conta);
            l.pernas.push_back(p);
        }
    return l;
}

}  // namespace

const std::vector<int>& ContasSorteaveis()
{
    static const std::vector<int> contas = {5, 6, 9, 12, 16, 21, 24, 25, 26, 30, 33, 38, 41, 42, 43, 48, 52, 53, 54, 57};
    return contas;
}

bool ExigeCentro(int conta) { return conta == 52 || conta == 53 || conta == 54 || conta == 57; }

QString LancamentoSorteado::descricao() const
{
    QStringList pernasTexto;
    for (const PernaSorteada& p : pernas)
        pernasTexto << QStringLiteral("%1 %2%3").arg(p.conta).arg(
                           p.debito.sign() ? QStringLiteral("D ") + reais(p.debito) : QStringLiteral("C ") + reais(p.credito),
                           p.centro ? QStringLiteral(" cc %1").arg(p.centro) : QString());
    return QStringLiteral("%1 lote %2 %3: %4")
        .arg(data.toString(QStringLiteral("dd/MM/yyyy")))
        .arg(lote)
        .arg(texto(via), pernasTexto.join(QStringLiteral(", ")));
}

QString MudancaSorteada::descricao() const
{
    switch (tipo) {
    case MudancaPlano::OrdemMovida: return QStringLiteral("conta %1 movida para a ordenação %2").arg(conta).arg(ordenacao);
    case MudancaPlano::CodigoTrocado: return QStringLiteral("conta %1 passa ao código %2").arg(conta).arg(novoCodigo);
    case MudancaPlano::ContaAcrescentada:
        return QStringLiteral("conta %1 acrescentada na ordenação %2").arg(conta).arg(ordenacao);
    }
    return {};
}

QString AnoContabilSorteado::descricao() const
{
    QStringList l{QStringLiteral("Ano contábil da semente %1: %2 bloqueado após agosto").arg(semente).arg(mesBloqueado)};
    for (const MudancaSorteada& m : mudancas)
        l << QStringLiteral("  mudança após agosto: ") + m.descricao();
    for (const LancamentoSorteado& x : lancamentos)
        l << QStringLiteral("  ") + x.descricao();
    return l.join(u'\n');
}

AnoContabilSorteado SortearAnoContabil(std::uint64_t semente)
{
    Sorteio s(semente);
    AnoContabilSorteado a;
    a.semente = semente;
    a.mesBloqueado = int(s.entre(2, 7));
    // Each change once, in a drawn order; an order within the account's group or
    // across to another branch.
    std::vector<MudancaSorteada> mudancas;
    {
        MudancaSorteada m{MudancaPlano::OrdemMovida};
        const std::vector<std::tuple<int, const char*, const char*>> opcoes = {
            {53, "42101099", "42201099"}, {48, "41101099", "42101098"}, {16, "12101099", "11101099"}};
        const auto& [conta, dentro, fora] = s.um(opcoes);
        m.conta = conta;
        m.outroRamo = s.chance(50);
        m.ordenacao = QString::fromLatin1(m.outroRamo ? fora : dentro);
        mudancas.push_back(m);
    }
    {
        MudancaSorteada m{MudancaPlano::CodigoTrocado};
        m.conta = s.um<int>({54, 9, 41});
        m.novoCodigo = 900 + m.conta;
        mudancas.push_back(m);
    }
    {
        MudancaSorteada m{MudancaPlano::ContaAcrescentada};
        m.conta = 960;
        m.ordenacao = s.um<QString>({QStringLiteral("42101004"), QStringLiteral("31201004"), QStringLiteral("11101003")});
        mudancas.push_back(m);
    }
    while (!mudancas.empty()) {
        const auto i = std::size_t(s.entre(0, qint64(mudancas.size()) - 1));
        a.mudancas.push_back(mudancas[i]);
        mudancas.erase(mudancas.begin() + qint64(i));
    }
    for (int mes = 1; mes <= 12; ++mes) {
        const int n = int(s.entre(3, 7));
        std::vector<LancamentoSorteado> doMes;
        for (int k = 0; k < n; ++k)
            doMes.push_back(lancamento(s, mes));
        std::stable_sort(doMes.begin(), doMes.end(),
                         [](const LancamentoSorteado& x, const LancamentoSorteado& y) { return x.data < y.data; });
        a.lancamentos.insert(a.lancamentos.end(), doMes.begin(), doMes.end());
    }
    return a;
}

// ---- writing

void GravadorAnoContabil::registros()
{
    db::Connection& c = m_dm.Database1;
    const QDate inicio(AnoContabilSorteado::Ano, 1, 1);
    m_dm.GravarConfigEmpresa(QStringLiteral("DATA_PROCESSAMENTO"), inicio.toString(Qt::ISODate));
    m_dm.dDataProcessamento = inicio;
    c.execute(QStringLiteral("update ACBC15PC set MOMOEDA = '02' where PACODIGO = 1 and PCCODIGO = :c"),
              {{"c", ContaOutraMoeda}});
    for (int mes = 1; mes <= 12; ++mes)
        c.execute(QStringLiteral("update or insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', :d, :v) "
                                 "matching (MOEDA, CMDATA)"),
                  {{"d", QDate(AnoContabilSorteado::Ano, mes, 1)}, {"v", Currency::fromRaw(50000 + mes * 1234)}});
    // The Domínio files name accounts by their export code.
    c.execute(QStringLiteral("update ACBC15PC set PCCODIGOEXPORTACAO = lpad(PCCODIGO, 7, '0') where PACODIGO = 1"));
    m_dm.IBTransaction1().commitRetaining();
    ::CriarDataCtb();
}

int GravadorAnoContabil::conta(int codigo) const
{
    for (const auto& [antigo, novo] : m_renomeadas)
        if (antigo == codigo)
            return novo;
    return codigo;
}

void GravadorAnoContabil::gravar(const AnoContabilSorteado& ano)
{
    bool mudou = false;
    for (const LancamentoSorteado& l : ano.lancamentos) {
        if (!mudou && l.data.month() > AnoContabilSorteado::MesDasMudancas) {
            bloquear(ano.mesBloqueado);
            for (const MudancaSorteada& m : ano.mudancas)
                mudar(m);
            mudou = true;
        }
        lancar(l);
    }
    transferir(12);
}

void GravadorAnoContabil::lancar(const LancamentoSorteado& l)
{
    m_driver.collectMessages(&mensagens);
    const int antes = int(mensagens.size());
    try {
        switch (l.via) {
        case ViaLancamento::Diario: diario(l); break;
        case ViaLancamento::Correlacionados: correlacionados(l); break;
        case ViaLancamento::Texto: texto(l, false); break;
        case ViaLancamento::TextoPares: texto(l, true); break;
        case ViaLancamento::Dominio: dominio(l); break;
        }
    } catch (const std::exception& e) {
        recusas << l.descricao() + QStringLiteral(": ") + QString::fromUtf8(e.what()) + u' ' +
                       mensagens.mid(antes).join(u' ');
    }
    m_driver.collectMessages(nullptr);
}

void GravadorAnoContabil::diario(const LancamentoSorteado& l)
{
    // A pair: the debit's row names the credit's account, whose mirror the routine writes.
    db::Query& q = frame::dmCtb->quCtbLanc;
    if (!q.isActive()) {
        q.setParam(QStringLiteral("pEmpresaAtiva"), m_dm.iEmpresaAtiva);
        q.open();
    }
    const PernaSorteada& d = l.pernas.front();
    const PernaSorteada& c = l.pernas.back();
    q.append();
    q.fieldByName(QStringLiteral("LCDATALANCAMENTO")).setValue(l.data);
    q.fieldByName(QStringLiteral("PCCODIGO")).setValue(conta(d.conta));
    q.fieldByName(QStringLiteral("LCCONTRAPARTIDA")).setValue(conta(c.conta));
    q.fieldByName(QStringLiteral("LCVALORDEBITO")).setValue(d.debito);
    q.fieldByName(QStringLiteral("LCVALORCREDITO")).setValue(Currency());
    q.fieldByName(QStringLiteral("LCHISTORICO")).setValue(l.historico);
    q.fieldByName(QStringLiteral("LCLOTE")).setValue(l.lote);
    if (d.centro)
        q.fieldByName(QStringLiteral("CCCODIGO")).setValue(d.centro);
    try {
        q.post();
    } catch (...) {
        if (q.state() != db::DataSetState::Browse)
            q.cancel();
        throw;
    }
}

void GravadorAnoContabil::correlacionados(const LancamentoSorteado& l)
{
    auto* w = static_cast<ledger::TfmCtbLancamentoCorrelacionados*>(ledger::InstanciaCtbLancamentoCorrelacionados());
    w->Novo();
    for (const PernaSorteada& p : l.pernas) {
        db::DataSet& d = p.debito.sign() ? static_cast<db::DataSet&>(w->cdsCtbLctosPartida)
                                         : static_cast<db::DataSet&>(w->cdsCtbLctosCtaPartida);
        d.append();
        d.fieldByName(QStringLiteral("PCCODIGO")).setAsInteger(conta(p.conta));
        d.fieldByName(QStringLiteral("LCVALORDEBITO")).setValue(p.debito);
        d.fieldByName(QStringLiteral("LCVALORCREDITO")).setValue(p.credito);
        d.fieldByName(QStringLiteral("LCDATALANCAMENTO")).setValue(l.data);
        d.fieldByName(QStringLiteral("LCLOTE")).setAsInteger(l.lote);
        d.fieldByName(QStringLiteral("LCHISTORICO")).setAsString(l.historico);
        if (p.centro)
            d.fieldByName(QStringLiteral("CCCODIGO")).setAsInteger(p.centro);
        d.post();
    }
    m_driver.expectQuestion(QStringLiteral("Confirma os dados abaixo?"), QStringLiteral("Sim"));
    w->Executar();
    m_driver.verify();
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void GravadorAnoContabil::texto(const LancamentoSorteado& l, bool pares)
{
    using namespace monthly_routines;
    ::ShowJanelaCtb("fmCtbRotinaMensal");
    TfmCtbRotinaMensal& f = Aberta(fmCtbRotinaMensal);
    f.pcRotinas->setActivePage(f.tsCtbImportarTXT);
    f.pcRotinas->OnChange();
    // The file's columns: date 1-8 (ddmmyyyy), account 9-15, debit 16-30 and credit
    // 31-45 of two implied places, history 46-85, cost centre 86-88, document 89-98,
    // contra-account 99-105, lot 106-111, standard history 112-114.
    const int colunas[] = {1, 8, 9, 7, 16, 15, 31, 15, 46, 40, 86, 3, 89, 10, 99, 7, 106, 6, 112, 3, 2, 2};
    const QList<ui::CurrencyEdit*> edits = AbaTexto(f).numeros();
    for (int i = 0; i < 22; ++i)
        edits[i]->setValue(Currency(colunas[i]));
    AbaTexto(f).EdFormatoData->setText(QStringLiteral("ddmmyyyy"));
    AbaTexto(f).CkLancamentoUmaLinha->setChecked(pares);
    const auto centavos = [](Currency v) { return QString::number(v.trunc2().raw() / 100); };
    const auto linha = [&](int contaLinha, Currency debito, Currency credito, int centro, int contra) {
        return l.data.toString(QStringLiteral("ddMMyyyy")) + QString::number(conta(contaLinha)).rightJustified(7) +
               centavos(debito).rightJustified(15) + centavos(credito).rightJustified(15) +
               l.historico.leftJustified(40, u' ', true) +
               (centro ? QString::number(centro) : QString()).leftJustified(3) +
               QStringLiteral("D%1").arg(l.lote).leftJustified(10) + QString::number(conta(contra)).rightJustified(7) +
               QString::number(l.lote).rightJustified(6) + QStringLiteral("   ");
    };
    QStringList linhas;
    const PernaSorteada& primeiraDebito = *std::find_if(l.pernas.begin(), l.pernas.end(),
                                                        [](const PernaSorteada& p) { return p.debito.sign() > 0; });
    const PernaSorteada& primeiraCredito = *std::find_if(l.pernas.begin(), l.pernas.end(),
                                                         [](const PernaSorteada& p) { return p.credito.sign() > 0; });
    if (pares) {
        linhas << linha(primeiraDebito.conta, primeiraDebito.debito, Currency(), primeiraDebito.centro,
                        primeiraCredito.conta);
    } else {
        for (const PernaSorteada& p : l.pernas)
            linhas << linha(p.conta, p.debito, p.credito, p.centro,
                            p.debito.sign() ? primeiraCredito.conta : primeiraDebito.conta);
    }
    const QString caminho = QDir(m_pasta).filePath(QStringLiteral("texto%1.txt").arg(++m_arquivos));
    QFile arquivo(caminho);
    arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
    arquivo.write(report::toWindows1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    arquivo.close();
    ImportarCtbTexto(f, caminho, QString::number(l.lote), false);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void GravadorAnoContabil::dominio(const LancamentoSorteado& l)
{
    const QString caminho = QDir(m_pasta).filePath(QStringLiteral("dominio%1.txt").arg(++m_arquivos));
    QFile f(caminho);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    auto escrever = [&f](const QString& linha) { f.write(report::toWindows1252(linha) + "\r\n"); };
    const QDate inicio(l.data.year(), l.data.month(), 1);
    escrever(ug::LinhaDominio(ug::DominioCabecalho{"900", "34567891000184", inicio, inicio.addMonths(1).addDays(-1),
                                                   "N", "01", "00000", "1", "17"}));
    escrever(ug::LinhaDominio(ug::DominioLote{QString::number(l.lote), "C", l.data, "GERENTE"}));
    const PernaSorteada& d = l.pernas.front();
    const PernaSorteada& c = l.pernas.back();
    // Export codes stay with the account whatever its code becomes.
    escrever(ug::LinhaDominio(ug::DominioLancamento{"2", QString::number(d.conta).rightJustified(7, u'0'),
                                                    QString::number(c.conta).rightJustified(7, u'0'), d.debito, "0",
                                                    l.historico, "1"}));
    escrever(QStringLiteral("99") + QString(98, u'0'));
    f.close();
    monthly_routines::AbreArquivoDominio(caminho);
    monthly_routines::ImportaArquivoDominio();
}

void GravadorAnoContabil::mudar(const MudancaSorteada& m)
{
    using ledger::TfmCtbPlanoContas;
    m_driver.collectMessages(&mensagens);
    const int antes = int(mensagens.size());
    auto* f = static_cast<TfmCtbPlanoContas*>(ledger::InstanciaCtbPlanoContas());
    f->FormActivate();
    db::Query& contas = frame::dmCtb->quCtbContas;
    try {
        switch (m.tipo) {
        case MudancaPlano::OrdemMovida:
            f->CarregaConta(m.conta);
            contas.edit();
            contas.fieldByName(QStringLiteral("PCORDENACAO")).setValue(m.ordenacao);
            f->bbSalvar->click();
            break;
        case MudancaPlano::CodigoTrocado: {
            f->CarregaConta(m.conta);
            m_driver.expectQuestion(QStringLiteral("Deseja trocar o Codigo da Conta?"), QStringLiteral("Sim"))
                .expectForm(
                    QStringLiteral("fmSelecionaValorNumerico"),
                    [&m](ui::Form& valor) {
                        valor.findChild<ui::CurrencyEdit*>(QStringLiteral("ceValor"))->setValue(Currency(m.novoCodigo));
                        valor.findChild<ui::Button*>(QStringLiteral("btOK"))->click();
                    },
                    ui::ModalResult::None);
            f->TrocaCodigoConta();
            m_driver.verify();
            if (frame::dmCtb->quCtbContas.fieldByName(QStringLiteral("PCCODIGO")).asInteger() == m.novoCodigo)
                m_renomeadas.emplace_back(m.conta, m.novoCodigo);
            break;
        }
        case MudancaPlano::ContaAcrescentada:
            f->bbNovo->click();
            contas.fieldByName(QStringLiteral("PCCODIGO")).setValue(m.conta);
            contas.fieldByName(QStringLiteral("PCDESCRICAO")).setValue(QStringLiteral("Conta acrescentada"));
            contas.fieldByName(QStringLiteral("PCORDENACAO")).setValue(m.ordenacao);
            contas.fieldByName(QStringLiteral("PCTIPO")).setValue(QStringLiteral("A"));
            contas.fieldByName(QStringLiteral("PCNIVEL")).setValue(QStringLiteral("5"));
            f->bbSalvar->click();
            break;
        }
    } catch (const std::exception& e) {
        mudancasRecusadas << m.descricao() + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    // A change the window refuses stays typed, its reason said.
    if (contas.isActive() && contas.state() != db::DataSetState::Browse) {
        mudancasRecusadas << m.descricao() + QStringLiteral(": ") + mensagens.mid(antes).join(u' ');
        contas.cancel();
    }
    m_driver.collectMessages(nullptr);
    f->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void GravadorAnoContabil::bloquear(int mes)
{
    const QDate inicio(AnoContabilSorteado::Ano, mes, 1);
    m_dm.Database1.execute(QStringLiteral("insert into AUGC03BP (PACODIGO, BPMODULO, BPDATAINICIAL, BPDATAFINAL) "
                                          "values (:e, 'CB', :de, :ate)"),
                           {{"e", m_dm.iEmpresaAtiva}, {"de", inicio}, {"ate", inicio.addMonths(1).addDays(-1)}});
    m_dm.IBTransaction1().commitRetaining();
}

void GravadorAnoContabil::transferir(int mes)
{
    using namespace monthly_routines;
    ::ShowJanelaCtb("fmCtbRotinaMensal");
    TfmCtbRotinaMensal& f = Aberta(fmCtbRotinaMensal);
    f.pcRotinas->setActivePage(f.tsTransf);
    f.mdTraDataInicio->setStoredText(QDate(AnoContabilSorteado::Ano, mes, 1).toString(QStringLiteral("MM/yy")));
    f.cbTraDRE->setItemIndex(0);
    f.edTraLote->setText(QString::number(AnoContabilSorteado::LoteTransferencia));
    m_driver.collectMessages(&mensagens);
    f.bbExecutar->click();
    m_driver.collectMessages(nullptr);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace ctb::test
