#include "uCtbRotinaMensalDominioImportacao.h"

#include "PtBr.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Messages.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uBloqueio.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uDataCtb.h"
#include "uLancamento.h"
#include "uLeitorDominio.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uTextos.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace ctb::monthly_routines {

namespace {

const QString kNomeAba = QStringLiteral("abaDominio");
const QString kMarcaAbre = QStringLiteral("[AbreArquivoDominio]");
const QString kMarcaImporta = QStringLiteral("[ImportaArquivoDominio]");

frame::TdmCtb& dados()
{
    frame::CriarDataCtb();
    return *frame::dmCtb;
}

QList<db::ClientDataSet*> tabelas(frame::TdmCtb& d)
{
    return {&d.mtDominioReg01, &d.mtDominioReg02, &d.mtDominioReg03, &d.mtDominioReg05};
}

// The grids and edits hear nothing while the tables are filled or walked, and
// the moves between them wait; both come back however the pass ends, the
// tables then showing the first header's rows.
class TabelasEmPassagem {
public:
    explicit TabelasEmPassagem(frame::TdmCtb& d) : m_d(d)
    {
        for (int i = 0; i < 3; ++i)
            m_moves[i] = std::exchange(mestres()[i]->afterScroll, nullptr);
        for (db::ClientDataSet* t : tabelas(d)) {
            t->disableControls();
            if (t->isActive())
                t->setFiltered(false);
        }
    }
    ~TabelasEmPassagem()
    {
        for (int i = 0; i < 3; ++i)
            mestres()[i]->afterScroll = std::move(m_moves[i]);
        if (m_d.mtDominioReg01.isActive()) {
            m_d.mtDominioReg01.first();
            m_d.MoverDominio(m_d.mtDominioReg01);
        }
        for (db::ClientDataSet* t : tabelas(m_d))
            t->enableControls();
    }
    TabelasEmPassagem(const TabelasEmPassagem&) = delete;
    TabelasEmPassagem& operator=(const TabelasEmPassagem&) = delete;

private:
    std::array<db::DataSet*, 3> mestres() const
    {
        return {&m_d.mtDominioReg01, &m_d.mtDominioReg02, &m_d.mtDominioReg03};
    }
    frame::TdmCtb& m_d;
    db::DataSet::Event m_moves[3];
};

// The code as a number without its leading zeros, when it is one.
std::optional<QString> SemZeros(const QString& codigo)
{
    QString t = codigo;
    while (t.size() > 1 && t.startsWith(u'0'))
        t.remove(0, 1);
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return t == codigo ? std::nullopt : std::optional(t);
}

// The codes of the file mapped to the company's own, each code asked once per
// read, and the codes that map to nothing, each listed once.
class Mapeamento {
public:
    void empresa(int e)
    {
        if (e != m_empresa)
            m_contas.clear();
        m_empresa = e;
    }
    std::optional<int> conta(const QString& codigo)
    {
        return buscar(m_contas, contasFaltando, codigo, [this](const QString& c) {
            return ug::dmGlobal->Database1.scalar(
                QStringLiteral("select first 1 PCCODIGO from ACBC15PC where PACODIGO = :e and PCTIPO = 'A' "
                               "and PCCODIGOEXPORTACAO = :c order by PCCODIGO"),
                {{QStringLiteral("e"), m_empresa}, {QStringLiteral("c"), c}});
        });
    }
    // Cost centres are the group's, not one company's.
    std::optional<int> centroCusto(const QString& codigo)
    {
        return buscar(m_centros, centrosFaltando, codigo, [](const QString& c) {
            return ug::dmGlobal->Database1.scalar(
                QStringLiteral("select first 1 CCCODIGO from AUGC19CC where CCCODIMPEXP = :c order by CCCODIGO"),
                {{QStringLiteral("c"), c}});
        });
    }
    QStringList contasFaltando, centrosFaltando;

private:
    static std::optional<int> buscar(QHash<QString, std::optional<int>>& cache, QStringList& faltando,
                                     const QString& codigo, const std::function<db::Value(const QString&)>& procurar)
    {
        auto it = cache.find(codigo);
        if (it == cache.end()) {
            auto achar = [&](const QString& c) -> std::optional<int> {
                const db::Value v = procurar(c);
                return v.isNull() ? std::nullopt : std::optional(int(v.asInt()));
            };
            std::optional<int> achado = achar(codigo);
            if (!achado)
                if (const auto curto = SemZeros(codigo))
                    achado = achar(*curto);
            it = cache.insert(codigo, achado);
        }
        if (!*it && !faltando.contains(codigo))
            faltando << codigo;
        return *it;
    }
    int m_empresa = 0;
    QHash<QString, std::optional<int>> m_contas, m_centros;
};

db::Value numeroOuNulo(std::optional<int> v) { return v ? db::Value(*v) : db::Value(); }

// The company (EA.CODIGO) whose CNPJ the header carries.
QString EmpresaDoCnpj(const QString& cnpj)
{
    const QString codigo = ug::dmGlobal->Database1
                               .scalar(QStringLiteral("select first 1 CODIGO from EA where CICCGC = :c order by CODIGO"),
                                       {{QStringLiteral("c"), cnpj}})
                               .asString()
                               .trimmed();
    if (codigo.isEmpty())
        throw std::runtime_error(
            (QStringLiteral("Cnpj: ") + cnpj + QStringLiteral(" Não encontrado nos dados da empresa.")).toStdString());
    return codigo;
}

// One record into its table; `local` and the mapping follow the header.
struct Gravador {
    frame::TdmCtb& d;
    Mapeamento& m;
    QString& local;
    int id, pai;

    using Valores = std::initializer_list<std::pair<const char*, db::Value>>;
    static void gravar(db::ClientDataSet& t, Valores valores)
    {
        t.append();
        for (const auto& [campo, valor] : valores)
            t.fieldByName(QLatin1String(campo)).setValue(valor);
        t.post();
    }

    void operator()(const ug::DominioCabecalho& r)
    {
        const QString cnpj = ug::FormatarCPFCNPJ(r.cnpj);
        gravar(d.mtDominioReg01, {{"ID", id},
                                  {"CODIGO_EMPRESA", r.empresa},
                                  {"CNPJ_EMPRESA", cnpj},
                                  {"DATA_INICIAL", r.inicio},
                                  {"DATA_FINAL", r.fim},
                                  {"VALOR_FIXO1", r.fixo1},
                                  {"TIPO_NOTA", r.tipoNota},
                                  {"CONSTANTE", r.constante},
                                  {"SISTEMA", r.sistema},
                                  {"VALOR_FIXO2", r.fixo2}});
        local = EmpresaDoCnpj(cnpj);
        m.empresa(local.toInt());
    }
    void operator()(const ug::DominioLote& r)
    {
        gravar(d.mtDominioReg02, {{"ID", id},
                                  {"FKID01", pai},
                                  {"CODIGO_SEQ", r.sequencia},
                                  {"TIPO", r.tipo},
                                  {"DATA_LANCAMENTO", r.data},
                                  {"USUARIO", r.usuario}});
    }
    void operator()(const ug::DominioLancamento& r)
    {
        const bool debito = !CodigoDominioVazio(r.contaDebito), credito = !CodigoDominioVazio(r.contaCredito);
        const db::Value conta = numeroOuNulo(m.conta(debito ? r.contaDebito : r.contaCredito));
        const db::Value contaCredito = debito && credito ? numeroOuNulo(m.conta(r.contaCredito)) : db::Value();
        gravar(d.mtDominioReg03, {{"ID", id},
                                  {"FKID02", pai},
                                  {"COD_SEQUENCIAL", r.sequencia},
                                  {"CONTA_DEBITO", r.contaDebito},
                                  {"CONTA_CREDITO", r.contaCredito},
                                  {"VL_LANCAMENTO", r.valor},
                                  {"COD_HISTORICO", r.historicoPadrao},
                                  {"HISTORICO", r.historico},
                                  {"COD_FILIAL", r.filial},
                                  {"CONTA_SISTEMA", conta},
                                  {"CONTA_CREDITO_SISTEMA", contaCredito}});
    }
    void operator()(const ug::DominioRateio& r)
    {
        const QString codigo = !CodigoDominioVazio(r.centroCredito) ? r.centroCredito
                               : !CodigoDominioVazio(r.centroDebito) ? r.centroDebito
                                                                     : QString();
        gravar(d.mtDominioReg05,
               {{"ID", id},
                {"FKID03", pai},
                {"SEQUENCIAL", r.sequencia},
                {"CENTRO_CUSTO_DEB", r.centroDebito},
                {"CENTRO_CUSTO_CRE", r.centroCredito},
                {"VL_LANCAMENTO", r.valor},
                {"CENTROCUSTO_SISTEMA", codigo.isEmpty() ? db::Value(0) : numeroOuNulo(m.centroCusto(codigo))}});
    }
    void operator()(const ug::DominioFim&) {}
};

// ---------------------------------------------------------------- posting

struct Rateio {
    Currency valor;
    int centroCusto = 0;
};
struct LinhaLida {
    QString contaDebito;
    Currency valor;
    QString historico;
    int id = 0;
    bool debito = false, credito = false;
    std::optional<int> conta, contaCredito;
    QList<Rateio> rateios;
};
struct LoteLido {
    int id = 0, pai = 0;
    QDate data;
    QList<LinhaLida> linhas;
};
struct CabecalhoLido {
    int id = 0;
    QString cnpj;
};

// Every row of a table, whatever it shows, in its own order.
void CadaLinha(db::ClientDataSet& t, const std::function<void()>& fn)
{
    for (t.first(); !t.eof(); t.next())
        fn();
}

int inteiro(db::DataSet& t, const char* campo) { return int(t.fieldByName(QLatin1String(campo)).asInteger()); }
std::optional<int> talvez(db::DataSet& t, const char* campo)
{
    const db::Field& f = t.fieldByName(QLatin1String(campo));
    return f.isNull() ? std::nullopt : std::optional(int(f.asInteger()));
}

// The batches of the tables as they stand now (a mapping typed in a grid
// included), each with its entry lines in the tables' order and their shares.
std::pair<QList<CabecalhoLido>, QList<LoteLido>> LerTabelas(frame::TdmCtb& d)
{
    for (db::ClientDataSet* t : tabelas(d))
        t->checkBrowseMode();
    TabelasEmPassagem passagem(d);
    QList<CabecalhoLido> cabecalhos;
    CadaLinha(d.mtDominioReg01, [&] {
        cabecalhos << CabecalhoLido{inteiro(d.mtDominioReg01, "ID"),
                                    d.mtDominioReg01.fieldByName(QStringLiteral("CNPJ_EMPRESA")).asString()};
    });
    QHash<int, QList<Rateio>> rateios;
    CadaLinha(d.mtDominioReg05, [&] {
        auto& t = d.mtDominioReg05;
        rateios[inteiro(t, "FKID03")] << Rateio{t.fieldByName(QStringLiteral("VL_LANCAMENTO")).asCurrency(),
                                                inteiro(t, "CENTROCUSTO_SISTEMA")};
        if (t.fieldByName(QStringLiteral("CENTROCUSTO_SISTEMA")).isNull())
            throw std::runtime_error(QStringLiteral("Rateio %1 sem centro de custo.").arg(inteiro(t, "ID")).toStdString());
    });
    QHash<int, QList<LinhaLida>> linhas;
    CadaLinha(d.mtDominioReg03, [&] {
        auto& t = d.mtDominioReg03;
        LinhaLida l;
        l.id = inteiro(t, "ID");
        l.contaDebito = t.fieldByName(QStringLiteral("CONTA_DEBITO")).asString();
        l.debito = !CodigoDominioVazio(l.contaDebito);
        l.credito = !CodigoDominioVazio(t.fieldByName(QStringLiteral("CONTA_CREDITO")).asString());
        l.valor = t.fieldByName(QStringLiteral("VL_LANCAMENTO")).asCurrency();
        l.historico = t.fieldByName(QStringLiteral("HISTORICO")).asString();
        l.conta = talvez(t, "CONTA_SISTEMA");
        l.contaCredito = talvez(t, "CONTA_CREDITO_SISTEMA");
        l.rateios = rateios.value(l.id);
        linhas[inteiro(t, "FKID02")] << l;
    });
    QList<LoteLido> lotes;
    CadaLinha(d.mtDominioReg02, [&] {
        auto& t = d.mtDominioReg02;
        LoteLido l{inteiro(t, "ID"), inteiro(t, "FKID01"), t.fieldByName(QStringLiteral("DATA_LANCAMENTO")).asDate(), {}};
        l.linhas = linhas.value(l.id);
        lotes << l;
    });
    return {cabecalhos, lotes};
}

// One batch's rows: "P" for a debit line, "C" for a credit line pointing to the
// last debit line's row (`ultimoDebito`, -1 before any), a "P" and "C" pair linked
// both ways for a line naming both accounts; all in one correlated group. Its
// lines' accounts were checked (ContasRecusadas).
void PostarLote(const LoteLido& lote, int empresa, int& ultimoDebito)
{
    auto& conn = ug::dmGlobal->Database1;
    int primeira = 0, grupo = 0;
    auto inserir = [&](const ug::DadosLancamento& dl) {
        const int seq = ug::InserirCtbLancamento(dl);
        if (primeira == 0) {
            primeira = seq;
            grupo = ug::CtbInserirRegistroCorrelacionado(empresa, seq, seq);
        } else {
            ug::CtbInserirRegistroCorrelacionado(empresa, seq, primeira);
        }
        conn.execute(QStringLiteral("update ACBM19LC set LCRECODIGO = :g where PACODIGO = :e and LCSEQUENCIA = :s"),
                     {{QStringLiteral("g"), grupo}, {QStringLiteral("e"), empresa}, {QStringLiteral("s"), seq}});
        return seq;
    };
    for (const LinhaLida& l : lote.linhas) {
        // A line without shares posts its own amount, with no cost centre.
        const QList<Rateio> rateios = l.rateios.isEmpty() ? QList<Rateio>{Rateio{l.valor, 0}} : l.rateios;
        for (const Rateio& r : rateios) {
            ug::DadosLancamento dl;
            dl.conta = *l.conta;
            dl.lote = lote.id;
            dl.historico = l.historico.left(400);
            dl.data = lote.data;
            dl.empresa = empresa;
            dl.centroCusto = r.centroCusto;
            if (!l.debito) {
                dl.credito = r.valor;
                dl.tipo = QStringLiteral("C");
                dl.contraPartidaSequencia = ultimoDebito;
                inserir(dl);
                continue;
            }
            dl.debito = r.valor;
            dl.tipo = QStringLiteral("P");
            if (l.credito)
                dl.contraPartida = *l.contaCredito;
            const int p = inserir(dl);
            // A line naming both accounts is a posting of its own: the credit
            // lines after it name the last debit line's row, not its pair's.
            if (!l.credito) {
                ultimoDebito = p;
                continue;
            }
            ug::DadosLancamento c = dl;
            c.conta = *l.contaCredito;
            c.contraPartida = *l.conta;
            c.debito = Currency();
            c.credito = r.valor;
            c.tipo = QStringLiteral("C");
            c.contraPartidaSequencia = p;
            const int s = inserir(c);
            conn.execute(QStringLiteral("update ACBM19LC set LCCONTRAPARTIDASEQ = :c where PACODIGO = :e and "
                                        "LCSEQUENCIA = :p"),
                         {{QStringLiteral("c"), s}, {QStringLiteral("e"), empresa}, {QStringLiteral("p"), p}});
        }
    }
}

// The batches whose debits and credits differ, each named with both sums, as
// the lines would post them (a line's shares, else its own amount); empty when
// every batch balances.
QStringList LotesDesbalanceados(const QList<LoteLido>& lotes)
{
    QStringList desbalanceados;
    for (const LoteLido& lote : lotes) {
        Currency debitos, creditos;
        for (const LinhaLida& l : lote.linhas) {
            Currency soma;
            if (l.rateios.isEmpty())
                soma = l.valor;
            for (const Rateio& r : l.rateios)
                soma += r.valor;
            if (l.debito)
                debitos += soma;
            if (l.credito)
                creditos += soma;
        }
        if (debitos != creditos)
            desbalanceados << QStringLiteral("Lote %1: débitos %2, créditos %3")
                                  .arg(lote.id)
                                  .arg(ptbr::formatNumber(debitos, QStringLiteral("#,##0.00")),
                                       ptbr::formatNumber(creditos, QStringLiteral("#,##0.00")));
    }
    return desbalanceados;
}

// The lines whose accounts cannot take their entries, each named: no account of
// the chart mapped (or typed) for a side it posts, or one that is not analytic in
// its company's chart (another clerk may have changed it since the file was
// opened); empty when every line can be posted.
QStringList ContasRecusadas(const QList<CabecalhoLido>& cabecalhos, const QList<LoteLido>& lotes)
{
    QHash<std::pair<int, int>, bool> analitica;
    auto aceita = [&analitica](int empresa, int conta) {
        const auto chave = std::pair{empresa, conta};
        if (!analitica.contains(chave))
            analitica.insert(chave, ug::ContaAnalitica(empresa, conta));
        return analitica.value(chave);
    };
    QStringList recusadas;
    for (const CabecalhoLido& c : cabecalhos) {
        const int empresa = EmpresaDoCnpj(c.cnpj).toInt();
        for (const LoteLido& lote : lotes) {
            if (lote.pai != c.id)
                continue;
            for (const LinhaLida& l : lote.linhas) {
                if (!l.conta || *l.conta <= 0 || (l.debito && l.credito && (!l.contaCredito || *l.contaCredito <= 0))) {
                    recusadas << QStringLiteral("Lançamento %1 sem conta do plano (Pl. Conta).").arg(l.id);
                    continue;
                }
                for (const std::optional<int>& conta : {l.conta, l.debito && l.credito ? l.contaCredito : std::nullopt})
                    if (conta && !aceita(empresa, *conta))
                        recusadas << QStringLiteral("Lançamento %1: conta %2.").arg(l.id).arg(*conta);
            }
        }
    }
    return recusadas;
}

void ArquivoMudou(AbaDominio& aba)
{
    const QString arquivo = aba.edtDominioArquivo->text().remove(u'"');
    if (!arquivo.isEmpty() && QFileInfo(arquivo).isFile())
        AbreArquivoDominio(arquivo);
}

ui::DbEdit* edicao(const QString& nome, const char* campo, QWidget* pai)
{
    auto* e = new ui::DbEdit(nome, pai);
    e->setDataSource(&frame::dmCtb->dsDominioReg01);
    e->setDataField(QLatin1String(campo));
    e->setReadOnly(true);
    return e;
}

// Design pixels (of the original 8-point font) of the batch grid's widest texts.
constexpr int kLarguraTipoLote = 200, kLarguraUsuario = 215;

ui::DbGrid* grade(const QString& nome, db::DataSource& fonte,
                  std::initializer_list<std::pair<const char*, const char*>> colunas, QWidget* pai)
{
    auto* g = new ui::DbGrid(nome, pai);
    g->setDataSource(&fonte);
    for (const auto& [campo, titulo] : colunas) {
        ui::GridColumn& c = g->addColumn(QLatin1String(campo));
        c.setTitle(QString::fromUtf8(titulo));
        const QString f = QLatin1String(campo);
        c.setReadOnly(f != u"CONTA_SISTEMA" && f != u"CONTA_CREDITO_SISTEMA" && f != u"CENTROCUSTO_SISTEMA");
    }
    return g;
}

}  // namespace

AbaDominio::AbaDominio(TfmCtbRotinaMensal& j) : QObject(&j)
{
    setObjectName(kNomeAba);
    frame::TdmCtb& d = dados();
    QWidget* t = j.tsDominio;
    edtDominioArquivo = new ui::Edit(QStringLiteral("edtDominioArquivo"), t);
    sbDominioArquivo = new ui::Button(QStringLiteral("sbDominioArquivo"), QStringLiteral("..."), t);
    sbDominioArquivo->setFixedWidth(26);
    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(new QLabel(QStringLiteral("Arquivo:"), t));
    arquivo->addWidget(edtDominioArquivo, 1);
    arquivo->addWidget(sbDominioArquivo);

    auto* cabecalho = new QGridLayout;
    const struct {
        ui::DbEdit*& edit;
        const char *nome, *campo, *rotulo;
    } campos[] = {{edtDominioEmpresa, "edtDominioEmpresa", "CODIGO_EMPRESA", "Cod. empresa:"},
                  {edtDominioCnpj, "edtDominioCnpj", "CNPJ_EMPRESA", "CNPJ:"},
                  {edtDominioDataInicial, "edtDominioDataInicial", "DATA_INICIAL", "Data inicial:"},
                  {edtDominioDataFinal, "edtDominioDataFinal", "DATA_FINAL", "Data final:"},
                  {edtDominioTipoNota, "edtDominioTipoNota", "CALC_TIPO_NOTA", "Tipo nota:"},
                  {edtDominioSistema, "edtDominioSistema", "CALC_SISTEMA", "Sistema:"}};
    int coluna = 0;
    for (const auto& c : campos) {
        c.edit = edicao(QLatin1String(c.nome), c.campo, t);
        cabecalho->addWidget(new QLabel(QString::fromUtf8(c.rotulo), t), 0, coluna);
        cabecalho->addWidget(c.edit, 1, coluna++);
    }
    dbgdDominioReg02 = grade(QStringLiteral("dbgdDominioReg02"), d.dsDominioReg02,
                             {{"CALC_TIPO", "Tipo"}, {"DATA_LANCAMENTO", "Data de Lançamento"}, {"USUARIO", "Usuário"}},
                             t);
    // Sized to the longest batch type and to a user name of the record's thirty
    // characters in capitals, the grid wide enough for all three.
    dbgdDominioReg02->column(0).setWidth(kLarguraTipoLote);
    dbgdDominioReg02->column(2).setWidth(kLarguraUsuario);
    dbgdDominioReg03 = grade(QStringLiteral("dbgdDominioReg03"), d.dsDominioReg03,
                             {{"CONTA_DEBITO", "Conta Debito"},
                              {"CONTA_CREDITO", "Conta Crédito"},
                              {"CONTA_SISTEMA", "Pl. Conta"},
                              {"CONTA_CREDITO_SISTEMA", "Pl. Conta Crédito"},
                              {"VL_LANCAMENTO", "Valor Lançamento"},
                              {"COD_HISTORICO", "Cod. Historico"},
                              {"HISTORICO", "Histórico"},
                              {"COD_FILIAL", "Filial"}},
                             t);
    dbgdDominioReg05 = grade(QStringLiteral("dbgdDominioReg05"), d.dsDominioReg05,
                             {{"CENTRO_CUSTO_DEB", "Centro de Custo Débito"},
                              {"CENTRO_CUSTO_CRE", "Centro de Custo Crédito"},
                              {"CENTROCUSTO_SISTEMA", "Centro Custo"},
                              {"VL_LANCAMENTO", "Valor do Lançamento"}},
                             t);
    auto* v = new QVBoxLayout(t);
    v->addLayout(arquivo);
    v->addLayout(cabecalho);
    auto* grades = new QHBoxLayout;
    grades->addWidget(dbgdDominioReg02, 3);
    grades->addWidget(dbgdDominioReg05, 2);
    v->addLayout(grades, 1);
    v->addWidget(dbgdDominioReg03, 2);

    // The tables outlive the window: a mapping being typed is saved before it
    // closes, or the window stays open with the reason the save was refused.
    j.OnCloseQuery = [antes = std::move(j.OnCloseQuery), &d](bool& podeFechar) {
        if (antes)
            antes(podeFechar);
        for (db::ClientDataSet* t : {&d.mtDominioReg03, &d.mtDominioReg05})
            if (podeFechar)
                podeFechar = ug::SalvarAntesDeFechar(*t);
    };
    edtDominioArquivo->OnChange = [this] { ArquivoMudou(*this); };
    sbDominioArquivo->OnClick = [this] {
        if (const auto escolhido = ui::msg::openFile(
                {{}, QStringLiteral("Arquivos de texto|*.txt|Todos Arquivos|*.*"), edtDominioArquivo->text(), {}}))
            edtDominioArquivo->setText(*escolhido);
    };
    // Made after the window's buttons: Tab goes from the sub-tabs through the
    // file, the header and the grids in reading order.
    QWidget* anterior = j.pgcTipoArquivoTexto->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : std::initializer_list<QWidget*>{edtDominioArquivo, sbDominioArquivo, edtDominioEmpresa,
                                                      edtDominioCnpj, edtDominioDataInicial, edtDominioDataFinal,
                                                      edtDominioTipoNota, edtDominioSistema, dbgdDominioReg02,
                                                      dbgdDominioReg05, dbgdDominioReg03}) {
        QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
}

AbaDominio& AbaArquivoDominio(TfmCtbRotinaMensal& j)
{
    return *static_cast<AbaDominio*>(j.findChild<QObject*>(kNomeAba, Qt::FindDirectChildrenOnly));
}

void AbreArquivoDominio(const QString& arquivo)
{
    ug::Log(kMarcaAbre, QStringLiteral("***INICIO ") + arquivo);
    frame::TdmCtb& d = dados();
    d.mtDominioReg01Tag = 0;
    // The new read replaces every row, a mapping being typed on one with it.
    for (db::ClientDataSet* t : tabelas(d))
        ug::CancelarAlteracoes(*t);
    try {
        TabelasEmPassagem passagem(d);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Arquivo não encontrado.").toStdString());
        const QStringList linhas = ug::LinhasArquivoDominio(f.readAll());
        for (db::ClientDataSet* t : tabelas(d)) {
            if (t->isActive())
                t->emptyDataSet();
            else
                t->createDataSet();
            t->setFiltered(false);
        }
        Mapeamento mapa;
        QString local;
        LeitorDominio leitor;
        for (int i = 0; i < linhas.size(); ++i) {
            const int numero = i + 1;
            try {
                const auto lido = leitor.ler(linhas[i], numero);
                if (lido)
                    std::visit(Gravador{d, mapa, local, lido->id, lido->pai}, lido->registro);
            } catch (const ug::ErroDominio&) {
                throw;
            } catch (const std::exception& e) {
                for (db::ClientDataSet* t : tabelas(d))
                    if (t->isEditing())
                        t->cancel();
                throw ug::ErroDominio(numero, ug::TratarExcecao(e));
            }
        }
        // Lines of no Domínio record are passed over; a file of none is some other file.
        if (d.mtDominioReg01.isEmpty())
            throw std::runtime_error(
                QStringLiteral("O arquivo não é um arquivo Domínio: nenhum cabeçalho (registro 01).").toStdString());
        if (!mapa.centrosFaltando.isEmpty())
            ug::MostraAviso(QStringLiteral("Centro(s) de Custo(s) do local ") + local +
                                QStringLiteral(", não localizado(s):\r") + mapa.centrosFaltando.join(QStringLiteral(", ")),
                            false);
        if (!mapa.contasFaltando.isEmpty())
            ug::MostraAviso(QStringLiteral("Plano(s) de Conta(s) não localizado(s):\r") +
                                mapa.contasFaltando.join(QStringLiteral(", ")),
                            false);
        if (mapa.centrosFaltando.isEmpty() && mapa.contasFaltando.isEmpty())
            d.mtDominioReg01Tag = 1;
    } catch (const std::exception& e) {
        d.mtDominioReg01Tag = 0;
        ug::MostraAviso(QStringLiteral("Falha ao abrir o arquivo.\r") + ug::TratarExcecao(e), false);
        ug::TratarExcecaoBanco(QStringLiteral("AbreArquivoDominio"), e, QString());
        ug::Log(kMarcaAbre, QStringLiteral("***FIM com falha"));
        return;
    }
    ug::MostraAviso(QStringLiteral("Arquivo aberto com sucesso."), false);
    ug::Log(kMarcaAbre, QStringLiteral("***FIM"));
}

void ImportaArquivoDominio()
{
    frame::TdmCtb& d = dados();
    if (d.mtDominioReg01Tag != 1) {
        ug::MostraAviso(QStringLiteral("Abra o arquivo novamente."), false);
        return;
    }
    if (!d.mtDominioReg01.isActive() || d.mtDominioReg01.isEmpty()) {
        ug::MostraAviso(QStringLiteral("Abra um arquivo antes."), false);
        return;
    }
    ug::Log(kMarcaImporta, QStringLiteral("***INICIO"));
    try {
        const auto [cabecalhos, lotes] = LerTabelas(d);
        // A batch that does not balance would leave the books out of balance: the
        // file is refused before anything is written.
        if (const QStringList desbalanceados = LotesDesbalanceados(lotes); !desbalanceados.isEmpty()) {
            ug::MostraAviso(QStringLiteral("Débitos e créditos diferentes; nada foi importado.\r") +
                                desbalanceados.join(QStringLiteral("\r")),
                            false);
            ug::Log(kMarcaImporta, QStringLiteral("***FIM com lotes desbalanceados"));
            return;
        }
        // So is a line whose account takes no entries: a run stopped at it would
        // leave the batches before it posted, to be posted again by the next.
        if (const QStringList recusadas = ContasRecusadas(cabecalhos, lotes); !recusadas.isEmpty()) {
            ug::MostraAviso(ug::ContaInvalida() + QStringLiteral(" Nada foi importado.\r") +
                                recusadas.join(QStringLiteral("\r")),
                            false);
            ug::Log(kMarcaImporta, QStringLiteral("***FIM com contas inválidas"));
            return;
        }
        int ultimoDebito = -1;
        const QString texto = QStringLiteral("Aguarde. Importando arquivo Domínio.. ");
        // A batch dated in a period locked for accounting is not posted; it is
        // named after the run, which goes on with the others.
        QStringList bloqueados;
        {
            ExecucaoDocumentos execucao(int(lotes.size()), texto);
            for (const CabecalhoLido& c : cabecalhos) {
                const int empresa = EmpresaDoCnpj(c.cnpj).toInt();
                for (const LoteLido& lote : lotes) {
                    if (lote.pai != c.id)
                        continue;
                    if (execucao.Cancelada())
                        return;
                    if (ug::PeriodoBloqueado(lote.data, QStringLiteral("CB"), empresa)) {
                        bloqueados << QStringLiteral("Lote %1, %2: período bloqueado para alterações.")
                                          .arg(lote.id)
                                          .arg(lote.data.toString(QStringLiteral("dd/MM/yyyy")));
                        continue;
                    }
                    int depois = ultimoDebito;
                    execucao.Documento([&] { PostarLote(lote, empresa, depois); }, texto);
                    ultimoDebito = depois;
                }
            }
        }
        if (!bloqueados.isEmpty())
            ug::MostraAvisoExtenso(QStringLiteral("Lotes não importados"),
                                   QStringLiteral("Lotes do arquivo não importados (%1):\n").arg(bloqueados.size()) +
                                       bloqueados.join(u'\n'),
                                   false);
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        ug::MostraAviso(QStringLiteral("Falha ao importar arquivo.\r") + ug::TratarExcecao(e), false);
        ug::TratarExcecaoBanco(QStringLiteral("ImportaArquivoDominio"), e, QString());
        ug::Log(kMarcaImporta, QStringLiteral("***FIM com falha"));
        return;
    }
    ug::MostraAviso(QStringLiteral("Arquivo importado com sucesso."), false);
    ug::Log(kMarcaImporta, QStringLiteral("***FIM"));
}

void LigarImportacaoDominio(TfmCtbRotinaMensal& j)
{
    new AbaDominio(j);
    j.rotinasExecutar.ImportaArquivoDominio = [](TfmCtbRotinaMensal&) { ImportaArquivoDominio(); };
}

}  // namespace ctb::monthly_routines
