#include "uCtbRotinaMensalFechamento.h"

#include "Abort.h"
#include "Controls.h"
#include "Form.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalImportacao.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uBloqueio.h"
#include "uDados.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMemoria.h"
#include "uMensagens.h"
#include "uValores.h"

#include <QProgressBar>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ctb::monthly_routines {

namespace {

const QString kMarcaSaldos = QStringLiteral("[TfmCtbRotinaMensal.PesquisarCtbSaldos]");
const QString kMarcaTransf = QStringLiteral("[TfmCtbRotinaMensal.TransferirCtbSaldos]");
const QString kMarcaExclusao = QStringLiteral("[TfmCtbRotinaMensal.ExclusaoCtbMovimento]");
const QString kMarcaRateio = QStringLiteral("[TfmCtbRotinaMensal.RatearDespesa]");
const QString kSucesso = QStringLiteral("Operação efetuada com sucesso!");
const QString kFormatoValor = QStringLiteral("###,###,##0.00");
// Rows deleted per unit.
constexpr int kLinhasPorUnidade = 20;

db::Transaction& Compartilhada() { return ug::dmGlobal->IBTransaction1(); }
db::Connection& Banco() { return ug::dmGlobal->Database1; }
int Empresa() { return ug::dmGlobal->iEmpresaAtiva; }

// A typed whole number; none when empty. Other text stops with `aviso`.
std::optional<int> Inteiro(const QString& texto, const QString& aviso)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        ug::MostraAviso(aviso, true);
    return n;
}

// A failed search says "Período informado Inválido." and stops.
void Abrir(TfmCtbRotinaMensal& j, const Consulta& c, const QString& titulo, const QString& marca = {})
{
    AbrirConsulta(
        j, c, titulo, [](const QString& falha) { return QStringLiteral("Período informado Inválido.\r") + falha; },
        marca);
}

// The columns of the entry lists of the deletion and the apportionment.
std::vector<Coluna> ColunasLancamentos()
{
    return {{QStringLiteral("LCSEQUENCIA"), QStringLiteral("Nº Lcto."), {}, {}},
            {QStringLiteral("DESCCTA"), QStringLiteral("Conta"), {}, {}},
            {QStringLiteral("LCDATALANCAMENTO"), QStringLiteral("Data Lcto."), {}, QStringLiteral("!99/99/99;1;_")},
            {QStringLiteral("LCDATAINCLUSAO"), QStringLiteral("Data Inc."), QStringLiteral("dd/mm/yy"), {}},
            {QStringLiteral("LCLOTE"), QStringLiteral("Lote"), QStringLiteral("000000"), {}},
            {QStringLiteral("LCVALORDEBITO"), QStringLiteral("Valor Débito"), kFormatoValor, {}},
            {QStringLiteral("LCVALORCREDITO"), QStringLiteral("Valor Crédito"), kFormatoValor, {}},
            {QStringLiteral("LCDOCUMENTO"), QStringLiteral("Documento"), {}, {}},
            {QStringLiteral("LCHISTORICO"), QStringLiteral("Histórico"), {}, {}}};
}

// Writes "INICIO" now and "FIM" however the routine ends.
struct Rastro {
    explicit Rastro(const QString& m) : marca(m) { ug::Log(marca, QStringLiteral("***INICIO")); }
    ~Rastro() { ug::Log(marca, QStringLiteral("***FIM")); }
    QString marca;
};

// The day bounds of a search: from the first instant of `ini`, to the last of `fim`.
void LimitesDia(Consulta& c, const QString& coluna, const QString& ini, const QString& fim)
{
    if (const auto d = DiaDigitado(ini))
        c << " and " << coluna << " >= " << QDateTime(*d, QTime(0, 0));
    if (const auto d = DiaDigitado(fim))
        c << " and " << coluna << " < " << QDateTime(d->addDays(1), QTime(0, 0));
}

}  // namespace

Currency ValorRateado(Currency valor, Currency percentual)
{
    const Scaled produto = Scaled::divide(valor.toScaled() * percentual.toScaled(), Scaled::fromInt(100), 10,
                                          RoundMode::HalfAwayFromZero);
    return ug::Arredonda2Monetario(produto);
}

// ---- balance transfer

void PesquisarCtbSaldos(TfmCtbRotinaMensal& j, const QString& mesAno, int dre)
{
    Rastro rastro(kMarcaSaldos);
    j.quPesquisa.close();
    const auto inicio = TfmCtbRotinaMensal::DataDoTexto(QStringLiteral("01/") + mesAno.trimmed());
    if (!inicio)
        ug::MostraAviso(QStringLiteral("Período informado Inválido."), true);
    // The balances shown and transferred are the entries': months the stored rows
    // lag behind are rebuilt first.
    reports::SaldosEmDia(Empresa(), *inicio);
    Consulta c;
    c << "select Saldo.PCCODIGO, Conta.PCDESCRICAO, Saldo.MOMOEDA, Saldo.SCSALDOANTERIOR, Saldo.SCSALDOATUAL, "
         "Saldo.SCPERIODO from ACBC21SC Saldo join ACBC15PC Conta on Conta.PCCODIGO = Saldo.PCCODIGO "
         "and Conta.PACODIGO = Saldo.PACODIGO where Saldo.SCPERIODO = "
      << db::Value(*inicio)
      << " and Conta.PCORDENACAO not starting with '1' and Conta.PCORDENACAO not starting with '2'"
         " and Saldo.MOMOEDA = '00' and Saldo.PACODIGO = "
      << Empresa() << " and Conta.PACODIGO = " << Empresa();
    if (dre == 1)
        c << "  and Conta.PCDREEXCLUSIVO=" << db::Value(QStringLiteral("M"));
    c << " order by Saldo.PCCODIGO";
    Abrir(j, c, QStringLiteral("PesquisarCtbSaldos"), kMarcaSaldos);
    MostrarColunas(j, *j.dbgdTraContas,
                   {{QStringLiteral("PCCODIGO"), QStringLiteral("Conta"), QStringLiteral("00000000"), {}},
                    {QStringLiteral("PCDESCRICAO"), QStringLiteral("Descrição"), {}, {}},
                    {QStringLiteral("MOMOEDA"), QStringLiteral("Moeda"), {}, {}},
                    {QStringLiteral("SCSALDOANTERIOR"), QStringLiteral("Saldo Anterior"), kFormatoValor, {}},
                    {QStringLiteral("SCSALDOATUAL"), QStringLiteral("Saldo Atual"), kFormatoValor, {}},
                    {QStringLiteral("SCPERIODO"), QStringLiteral("Período"), QStringLiteral("mm/yy"), {}}});
}

namespace {

// What becomes of a target lot that has entries: the transfer stops, empties it
// first, or adds to it.
enum class DestinoLote { Parar, Esvaziar, Acrescentar };

// The entries of a lot (sequence and account) as the question about it counts them.
using EntradasDoLote = std::vector<std::pair<int, int>>;

// Deletes those entries with their link rows, under the caller's unit (defined
// with the deletion by lot and dates, which deletes the same way).
void ExcluirEntradas(const EntradasDoLote& entradas);

const QString kEntradasDoLote =
    QStringLiteral("select LCSEQUENCIA, PCCODIGO from ACBM19LC where PACODIGO = :e and LCLOTE = :l");

// The company's entries of the lot as stored now.
void LerEntradasDoLote(int lote, EntradasDoLote& entradas)
{
    db::Statement s(Banco(), kEntradasDoLote);
    s.setParams({{QStringLiteral("e"), Empresa()}, {QStringLiteral("l"), lote}});
    s.execute();
    while (s.fetch())
        entradas.emplace_back(int(s.value(0).asInt()), int(s.value(1).asInt()));
}

// Asks about a lot that has entries; `entradas` gets those the question is about.
DestinoLote DecidirLote(int lote, EntradasDoLote& entradas)
{
    const QString& sql = kEntradasDoLote;
    ug::Log(kMarcaTransf, QStringLiteral("Verificando se o lote destino possui lançamentos"));
    LerEntradasDoLote(lote, entradas);
    ug::Log(kMarcaTransf,
            QStringLiteral("SQL-->") + QString(sql).replace(QStringLiteral(":e"), QString::number(Empresa()))
                                           .replace(QStringLiteral(":l"), QString::number(lote)));
    ug::Log(kMarcaTransf, QStringLiteral("Se lote existe, aborta ou exlcui-o"));
    if (entradas.empty())
        return DestinoLote::Acrescentar;
    const QStringList simNao{QStringLiteral("Sim"), QStringLiteral("Não")};
    if (ug::MostraPergunta(QStringLiteral("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?"),
                           simNao, u"Não") == u"Não")
        return DestinoLote::Parar;
    if (ug::MostraPergunta(QStringLiteral("Tem certeza de que deseja excluir lançamentos do lote %1 ?").arg(lote),
                           // "Não" goes on into the lot as it is: unanswered, nothing is posted.
                           simNao, ui::msg::Unanswered::stopsTheOperation())
        != u"Sim")
        return DestinoLote::Acrescentar;
    return DestinoLote::Esvaziar;
}

// Empties the lot of the entries the user was asked about, made durable before
// the first pair: an entry another user posted into the lot while the question
// waited is theirs and stays, and so does one they moved to another lot; one
// still in the lot goes on whatever account it is now. The link rows go with
// their entries, so no group names an entry that is gone.
void EsvaziarLote(int lote, const EntradasDoLote& perguntadas)
{
    {
        db::UnitOfWork esvaziar(Compartilhada());
        EntradasDoLote agora;
        LerEntradasDoLote(lote, agora);
        std::unordered_set<int> sequencias;
        for (const auto& e : perguntadas)
            sequencias.insert(e.first);
        std::erase_if(agora, [&](const auto& e) { return !sequencias.contains(e.first); });
        ExcluirEntradas(agora);
        esvaziar.commit();
    }
    Compartilhada().commitRetaining();
}

}  // namespace

void TransferirCtbSaldos(TfmCtbRotinaMensal& j, const QString& lote, const QString& mesAno,
                         const QString& historico, int dre)
{
    Rastro rastro(kMarcaTransf);
    PesquisarCtbSaldos(j, mesAno, dre);
    ui::WaitCursor ampulheta;
    bool ok = false;
    const int numeroLote = lote.trimmed().toInt(&ok);
    if (!ok)
        ug::MostraAviso(QStringLiteral("Lote Inválido. Operação Abortada!"), true);
    const int contaDre = int(ug::CarregaNumeroInteiro(QStringLiteral("PACODIGOCTARESDRE"), QStringLiteral("AUGC01PA"),
                                                      QStringLiteral("where PACODIGO = :e"),
                                                      {{QStringLiteral("e"), Empresa()}}));
    // Checked again after the questions: the lot is emptied only when the pairs
    // can be posted on the account. Every listed account too, before the first
    // pair: a stop halfway would leave the month half closed.
    db::Query& q = j.quPesquisa;
    auto verificarDre = [contaDre, &q] {
        if (contaDre < 1 || !ug::ContaAnalitica(Empresa(), contaDre))
            ug::MostraAviso(QStringLiteral("DRE Inválida. Operação Abortada!\rVerifique a conta DRE informada nos "
                                           "Dados da Empresa Processada.")
                                + (contaDre < 1 ? QString() : u'\r' + ug::ContaInvalida()
                                                                  + QStringLiteral("\rConta: %1").arg(contaDre)),
                            true);
        QString recusadas;
        for (q.first(); !q.eof(); q.next()) {
            const int conta = int(q.fieldByName(QStringLiteral("PCCODIGO")).asInteger());
            if (!q.fieldByName(QStringLiteral("SCSALDOATUAL")).asCurrency().isZero()
                && !ug::ContaAnalitica(Empresa(), conta))
                recusadas += QStringLiteral("\rConta: %1").arg(conta);
        }
        if (!recusadas.isEmpty())
            ug::MostraAviso(ug::ContaInvalida() + recusadas + QStringLiteral("\rNenhum saldo foi transferido."), true);
    };
    verificarDre();
    // The pairs close the month on its last day; a lot emptied first is checked
    // before anything of it goes.
    ug::BloqueioLancamentos bloqueio;
    for (q.first(); !q.eof(); q.next()) {
        const QDate periodo = q.fieldByName(QStringLiteral("SCPERIODO")).asDate();
        if (!q.fieldByName(QStringLiteral("SCSALDOATUAL")).asCurrency().isZero())
            bloqueio.Data(Empresa(), QDate(periodo.year(), periodo.month(), periodo.daysInMonth()));
    }
    bloqueio.Verificar();
    EntradasDoLote entradas;
    const DestinoLote destino = DecidirLote(numeroLote, entradas);
    if (destino == DestinoLote::Parar)
        return;
    if (destino == DestinoLote::Esvaziar)
        bloqueio.Lancamentos(QStringLiteral("PACODIGO = :e and LCLOTE = :l"),
                             {{QStringLiteral("e"), Empresa()}, {QStringLiteral("l"), numeroLote}});
    // Again after the questions: a lock committed while they waited counts.
    bloqueio.Verificar();
    verificarDre();
    if (destino == DestinoLote::Esvaziar) {
        EsvaziarLote(numeroLote, entradas);
        // The lot's entries are gone: the balances to close are what the rest hold.
        PesquisarCtbSaldos(j, mesAno, dre);
        verificarDre();
    }

    ug::Log(kMarcaTransf, QStringLiteral("Obtendo código e nome da DRE (para historico)"));
    const QString textoDre = QStringLiteral("DRE Código: ") + QString::number(contaDre) + QStringLiteral(" Descrição: ") +
                             ug::CarregaDado(QStringLiteral("PCDESCRICAO"), QStringLiteral("ACBC15PC"),
                                             QStringLiteral("where PCCODIGO = :c and PACODIGO = :e"),
                                             {{QStringLiteral("c"), contaDre}, {QStringLiteral("e"), Empresa()}});
    ug::Log(kMarcaTransf, QStringLiteral(" código e nome da DRE=") + textoDre);
    ug::Log(kMarcaTransf, QStringLiteral("Realizando transferência de saldo"));

    const bool semHistorico = historico.trimmed().isEmpty();
    {
        db::ControlsDisabled congelada(q);
        int pares = 0;
        for (q.first(); !q.eof(); q.next())
            if (!q.fieldByName(QStringLiteral("SCSALDOATUAL")).asCurrency().isZero())
                ++pares;
        ExecucaoDocumentos execucao(pares, QStringLiteral("Transferindo saldos..."));
        try {
            for (q.first(); !q.eof(); q.next()) {
                if (execucao.Cancelada())
                    return;
                const Currency saldo = q.fieldByName(QStringLiteral("SCSALDOATUAL")).asCurrency();
                if (saldo == Currency())
                    continue;
                const int conta = int(q.fieldByName(QStringLiteral("PCCODIGO")).asInteger());
                ug::DadosLancamento p;
                p.conta = conta;
                p.lote = numeroLote;
                p.historico = semHistorico ? QStringLiteral("Transferido para conta ") + textoDre : historico;
                p.data = q.fieldByName(QStringLiteral("SCPERIODO")).asDate();
                p.fimDeMes = true;
                p.contraPartida = contaDre;
                p.empresa = Empresa();
                p.centroCusto = -1;
                p.tipo = QStringLiteral("P");
                p.movimentoTipo = QStringLiteral("TS");
                ug::DadosLancamento c = p;
                (saldo < Currency() ? p.debito : p.credito) = saldo < Currency() ? -saldo : saldo;
                (saldo < Currency() ? c.credito : c.debito) = saldo < Currency() ? -saldo : saldo;
                c.conta = contaDre;
                c.contraPartida = conta;
                c.historico = semHistorico ? QStringLiteral("Transferido da conta ") + QString::number(conta) : historico;
                c.tipo = QStringLiteral("C");
                // Both rows and their links, or neither.
                execucao.Documento([&] {
                    const int sequenciaP = ug::InserirCtbLancamento(p);
                    c.contraPartidaSequencia = sequenciaP;
                    const int sequenciaC = ug::InserirCtbLancamento(c);
                    Banco().execute(QStringLiteral("update ACBM19LC set LCCONTRAPARTIDASEQ = :c where PACODIGO = :e "
                                                   "and LCSEQUENCIA = :p and PCCODIGO = :conta"),
                                    {{QStringLiteral("c"), sequenciaC},
                                     {QStringLiteral("e"), Empresa()},
                                     {QStringLiteral("p"), sequenciaP},
                                     {QStringLiteral("conta"), conta}});
                });
            }
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The failed pair is undone; those before it stay posted, and the user is told how many.
            ug::MostraErro(ug::TratarExcecao(e)
                           + QStringLiteral("\rTransferências lançadas antes da falha: %1 de %2. Nada mais foi lançado.")
                                 .arg(execucao.Gravados())
                                 .arg(execucao.Total()));
        }
    }
    if (Compartilhada().isActive())
        Compartilhada().commitRetaining();
    ug::MostraAviso(kSucesso, false);
}

// ---- deletion by lot and dates

void PesquisarCtbMovimento(TfmCtbRotinaMensal& j, const QString& lctoIni, const QString& lctoFim,
                           const QString& inclusaoIni, const QString& inclusaoFim, const QString& lote)
{
    j.quPesquisa.close();
    const auto numeroLote = Inteiro(lote, QStringLiteral("Lote Inválido"));
    Consulta c;
    c << "select L.LCDATAINCLUSAO, L.LCDATALANCAMENTO, L.LCDOCUMENTO, L.LCHISTORICO, L.LCLOTE, L.LCSEQUENCIA, "
         "L.LCVALORCREDITO, L.LCVALORDEBITO, L.PCCODIGO, Conta.PCDESCRICAO as DescCta, L.LCRECODIGO, "
         "L.LCCONTRAPARTIDASEQ "
         // Outer: an imported row on an account the chart does not hold is listed and deleted too.
         "from ACBM19LC L left join ACBC15PC Conta on Conta.PCCODIGO = L.PCCODIGO and Conta.PACODIGO = L.PACODIGO "
         "where L.PACODIGO = "
      << Empresa();
    if (numeroLote)
        c << " and L.LCLOTE = " << *numeroLote;
    LimitesDia(c, QStringLiteral("L.LCDATALANCAMENTO"), lctoIni, lctoFim);
    LimitesDia(c, QStringLiteral("L.LCDATAINCLUSAO"), inclusaoIni, inclusaoFim);
    // A group's rows stand together, so a unit of the deletion can take them all;
    // the order of IX_ACBM19LC_LOTE_ORDEM, walked without a sort.
    c << " order by L.PACODIGO, L.LCLOTE, L.LCDATALANCAMENTO, L.LCRECODIGO, L.LCSEQUENCIA";
    Abrir(j, c, QStringLiteral("SQL"));
    MostrarColunas(j, *j.dbgdExcRegEnc, ColunasLancamentos());
}

namespace {

// The deletion tab's search with its own fields.
void PesquisarPelaAba(TfmCtbRotinaMensal& j)
{
    PesquisarCtbMovimento(j, j.mdExcLctoDataIni->storedText(), j.mdExcLctoDataFim->storedText(),
                          j.mdExcIncDataIni->storedText(), j.mdExcIncDataFim->storedText(), j.edExcLote->text());
}

struct LinhaExclusao {
    int sequencia = 0;
    int conta = 0;
    std::optional<qint64> grupo;
    qint64 contraSequencia = 0;
    // The lot, date, debit and credit the question showed (the deletion by lot):
    // the entry goes only while it holds them. None: it goes as it is now.
    std::optional<std::array<db::Value, 4>> listada;
};

// Whether `b` belongs with `a`: the same group, or each other's contra-entry.
bool MesmoLancamento(const LinhaExclusao& a, const LinhaExclusao& b)
{
    return (a.grupo && a.grupo == b.grupo) || (a.contraSequencia > 0 && a.contraSequencia == b.sequencia) ||
           (b.contraSequencia > 0 && b.contraSequencia == a.sequencia);
}

// The list in deletion order: the contra-entry of a row without a group (a
// transfer's or a journal entry's pair) moved up to follow it, so both fall in
// one unit; a group's rows already stand together.
std::vector<LinhaExclusao> JuntarPares(const std::vector<LinhaExclusao>& lista)
{
    std::unordered_map<qint64, std::size_t> posicao;
    posicao.reserve(lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i)
        posicao.emplace(lista[i].sequencia, i);
    std::vector<bool> tomada(lista.size(), false);
    std::vector<LinhaExclusao> ordem;
    ordem.reserve(lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (tomada[i])
            continue;
        tomada[i] = true;
        ordem.push_back(lista[i]);
        if (lista[i].grupo || lista[i].contraSequencia <= 0)
            continue;
        const auto par = posicao.find(lista[i].contraSequencia);
        if (par != posicao.end() && !tomada[par->second] && !lista[par->second].grupo) {
            tomada[par->second] = true;
            ordem.push_back(lista[par->second]);
        }
    }
    return ordem;
}

// Where the unit that starts at `inicio` ends (one past its last row): 20 rows
// on, and further while the next row belongs with the last one.
std::size_t FimDaUnidade(const std::vector<LinhaExclusao>& linhas, std::size_t inicio)
{
    std::size_t fim = std::min(linhas.size(), inicio + kLinhasPorUnidade);
    while (fim < linhas.size() && MesmoLancamento(linhas[fim - 1], linhas[fim]))
        ++fim;
    return fim;
}

// A unit's rows deleted by blocks of up to 25 rows, each row with its link rows
// by the same statements as one at a time: the engine runs a block's statements
// itself, where calling it for each statement cost nearly as much as the
// deletions. A unit longer than a block (a large group across its end) runs
// several, all under the unit's savepoint. Each size is prepared once. Rows as
// listed go only while they hold what the list showed: those that do not (moved,
// changed or deleted since) are returned, their link rows kept.
class BlocosExclusao {
public:
    std::vector<int> excluir(const std::vector<LinhaExclusao>& linhas, std::size_t inicio, std::size_t fim)
    {
        std::vector<int> mantidas;
        for (std::size_t de = inicio; de < fim; de += kLinhasPorBloco) {
            const std::size_t n = std::min(fim - de, kLinhasPorBloco);
            const bool listadas = linhas[de].listada.has_value();
            std::unique_ptr<db::Statement>& bloco = m_blocos[{n, listadas}];
            if (!bloco)
                bloco = std::make_unique<db::Statement>(Banco(), Texto(n, listadas));
            bloco->setParam(QStringLiteral("e"), Empresa());
            for (std::size_t i = 0; i < n; ++i) {
                const LinhaExclusao& l = linhas[de + i];
                bloco->setParam(Nome("s", i), l.sequencia);
                bloco->setParam(Nome("c", i), l.conta);
                if (listadas)
                    for (std::size_t k = 0; k < kComparadas.size(); ++k)
                        bloco->setParam(Nome(kComparadas[k].nome, i), l.listada->at(k));
            }
            m_ultimo = bloco.get();
            bloco->execute();
            if (listadas)
                while (bloco->fetch())
                    mantidas.push_back(int(bloco->value(0).asInt()));
        }
        return mantidas;
    }
    // The text of the block that ran last, for the failure's trace.
    QString sql() const { return m_ultimo ? m_ultimo->sql() : QString(); }

private:
    // The columns a listed row must still hold, in LinhaExclusao::listada's order.
    struct Comparada {
        const char *nome, *coluna, *tipo;
    };
    static constexpr std::array<Comparada, 4> kComparadas{{{"l", "LCLOTE", "integer"},
                                                           {"d", "LCDATALANCAMENTO", "date"},
                                                           {"vd", "LCVALORDEBITO", "numeric(18,4)"},
                                                           {"vc", "LCVALORCREDITO", "numeric(18,4)"}}};

    static QString Nome(const char* prefixo, std::size_t i) { return QString::fromLatin1(prefixo) + QString::number(i); }

    static QString Texto(std::size_t n, bool listadas)
    {
        QString cabecalho = QStringLiteral("execute block (e smallint = :e");
        QString corpo;
        for (std::size_t i = 0; i < n; ++i) {
            cabecalho += QStringLiteral(", s%1 integer = :s%1, c%1 integer = :c%1").arg(i);
            QString condicao;
            for (const Comparada& c : kComparadas) {
                if (!listadas)
                    break;
                cabecalho += QStringLiteral(", %1%2 %3 = :%1%2").arg(QLatin1String(c.nome)).arg(i).arg(QLatin1String(c.tipo));
                condicao += QStringLiteral(" and %1 is not distinct from :%2%3")
                                .arg(QLatin1String(c.coluna), QLatin1String(c.nome))
                                .arg(i);
            }
            const QString entrada = QStringLiteral("delete from ACBM19LC where LCSEQUENCIA = :s%1 and PACODIGO = :e "
                                                   "and PCCODIGO = :c%1")
                                        .arg(i)
                                    + condicao + QStringLiteral("; ");
            const QString ligacoes =
                QStringLiteral("delete from ACBM19LCRE where LCCODIGO = :s%1 and PACODIGO = :e; ").arg(i);
            corpo += listadas ? entrada + QStringLiteral("if (row_count = 0) then begin mantida = :s%1; suspend; end "
                                                         "else ")
                                                  .arg(i)
                                    + ligacoes
                              : entrada + ligacoes;
        }
        return cabecalho + (listadas ? QStringLiteral(") returns (mantida integer) as begin ")
                                     : QStringLiteral(") as begin "))
               + corpo + QStringLiteral("end");
    }

    static constexpr std::size_t kLinhasPorBloco = 25;
    std::map<std::pair<std::size_t, bool>, std::unique_ptr<db::Statement>> m_blocos;
    db::Statement* m_ultimo = nullptr;
};

void ExcluirEntradas(const EntradasDoLote& entradas)
{
    std::vector<LinhaExclusao> linhas;
    linhas.reserve(entradas.size());
    for (const auto& [sequencia, conta] : entradas)
        linhas.push_back({sequencia, conta, std::nullopt, 0});
    BlocosExclusao().excluir(linhas, 0, linhas.size());
}

}  // namespace

void ExclusaoCtbMovimento(TfmCtbRotinaMensal& j, const QString& lctoIni, const QString& lctoFim,
                          const QString& inclusaoIni, const QString& inclusaoFim, const QString& lote)
{
    Rastro rastro(kMarcaExclusao);
    PesquisarPelaAba(j);
    db::Query& q = j.quPesquisa;
    db::ControlsDisabled congelada(q);
    // Read whole first: the deletions never move under the walk. A list that
    // holds an entry of a locked period deletes nothing.
    std::vector<LinhaExclusao> lista;
    ug::BloqueioLancamentos bloqueio;
    const db::Field& sequencia = q.fieldByName(QStringLiteral("LCSEQUENCIA"));
    const db::Field& conta = q.fieldByName(QStringLiteral("PCCODIGO"));
    const db::Field& grupo = q.fieldByName(QStringLiteral("LCRECODIGO"));
    const db::Field& contraSequencia = q.fieldByName(QStringLiteral("LCCONTRAPARTIDASEQ"));
    const db::Field& data = q.fieldByName(QStringLiteral("LCDATALANCAMENTO"));
    const db::Field& numeroLote = q.fieldByName(QStringLiteral("LCLOTE"));
    const db::Field& debito = q.fieldByName(QStringLiteral("LCVALORDEBITO"));
    const db::Field& credito = q.fieldByName(QStringLiteral("LCVALORCREDITO"));
    for (q.first(); !q.eof(); q.next()) {
        lista.push_back({int(sequencia.asInteger()), int(conta.asInteger()),
                          grupo.isNull() ? std::nullopt : std::optional<qint64>(grupo.asInteger()),
                          contraSequencia.asInteger(),
                          std::array<db::Value, 4>{numeroLote.value(), data.value(), debito.value(), credito.value()}});
        bloqueio.Data(Empresa(), data.asDate());
    }
    bloqueio.Verificar();
    if (ug::MostraPergunta(QStringLiteral("Tem certeza que deseja excluir lançamentos?"),
                           {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não") != u"Sim")
        return;
    // Again after the question: a lock committed while it waited counts.
    bloqueio.Verificar();

    struct Barra {
        QProgressBar* b;
        ~Barra() { b->hide(); }
    } barra{j.PbExclusao};
    const std::vector<LinhaExclusao> linhas = JuntarPares(lista);
    j.PbExclusao->setMaximum(int(linhas.size()));
    j.PbExclusao->setValue(0);
    j.PbExclusao->show();

    BlocosExclusao blocos;
    std::size_t excluidas = 0;
    // Entries another clerk moved, changed or deleted since the list was read: each named.
    QStringList mantidas;
    auto nomeadas = [&mantidas] { return mantidas.isEmpty() ? QString() : u'\r' + mantidas.join(u'\r'); };
    try {
        for (std::size_t inicio = 0; inicio < linhas.size();) {
            const std::size_t fim = FimDaUnidade(linhas, inicio);
            std::vector<int> desta;
            {
                // A failure undoes this unit alone; the units before it stay deleted.
                db::UnitOfWork unidade(Compartilhada());
                desta = blocos.excluir(linhas, inicio, fim);
                unidade.commit();
            }
            // Retaining: a hard commit would end every other window's datasets.
            Compartilhada().commitRetaining();
            for (int s : desta)
                mantidas << QStringLiteral("Lançamento %1: alterado por outro usuário; não excluído.").arg(s);
            excluidas += fim - inicio - desta.size();
            inicio = fim;
            j.PbExclusao->setValue(int(fim));
            ui::processMessages();
        }
        ug::GravaLog(ug::dmGlobal->IbUserName, QStringLiteral("Excluiu Lançamento contabeis por seleção"),
                     QStringLiteral("Lote:") + lote + QStringLiteral(" Data lcto.: ") + lctoIni +
                         QStringLiteral(" até ") + lctoFim + QStringLiteral(" Data Inc.:") + inclusaoIni +
                         QStringLiteral(" até ") + inclusaoFim,
                     QStringLiteral("ACBM19LC"));
        Compartilhada().commitRetaining();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // A lock committed while the units ran: those before it stay deleted, the list shows what is left.
        if (const auto periodo = ug::BloqueioNaGravacao(e)) {
            PesquisarPelaAba(j);
            ug::PararNoBloqueio(*periodo, QStringLiteral("Lançamentos excluídos antes do bloqueio: %1 de %2.")
                                                  .arg(excluidas)
                                                  .arg(linhas.size())
                                              + nomeadas());
        }
        ug::TratarExcecaoBanco(QStringLiteral("TfmCtbRotinaMensal.ExclusaoCtbMovimento"), e, blocos.sql());
        ug::MostraAviso(QStringLiteral("Falha ao fazer exclusão de lotes\r") + ug::TratarExcecao(e) + nomeadas(), false);
        return;
    }
    PesquisarPelaAba(j);
    ug::TrimAppMemorySize();
    if (mantidas.isEmpty()) {
        ug::MostraAviso(kSucesso + QStringLiteral("\rLançamentos excluídos: %1 de %2.").arg(excluidas).arg(linhas.size()),
                        false);
        return;
    }
    ug::MostraAvisoExtenso(QStringLiteral("Lançamentos não excluídos"),
                           QStringLiteral("Lançamentos não excluídos (%1):\n").arg(mantidas.size())
                               + mantidas.join(u'\n'),
                           false);
    ug::MostraAviso(QStringLiteral("Lançamentos excluídos: %1 de %2. Não excluídos: %3.")
                        .arg(excluidas)
                        .arg(linhas.size())
                        .arg(mantidas.size()),
                    false);
}

// ---- expense apportionment

void PesquisarRatDespesa(TfmCtbRotinaMensal& j, const QString& loteOrigem, const QString& filialOrigem)
{
    const QString aviso = QStringLiteral("Informe a filial origem!");
    const auto filial = Inteiro(filialOrigem, aviso);
    if (!filial)
        ug::MostraAviso(aviso, true);
    const auto lote = Inteiro(loteOrigem, QStringLiteral("Lote Inválido"));
    j.quPesquisa.close();
    Consulta c;
    c << "select L.*, Conta.PCDESCRICAO as DescCta from ACBM19LC L "
         "join ACBC15PC Conta on Conta.PCCODIGO = L.PCCODIGO and Conta.PACODIGO = L.PACODIGO "
         "join ACBC15PC CP on CP.PCCODIGO = L.LCCONTRAPARTIDA and CP.PACODIGO = L.PACODIGO "
         "where L.PACODIGO = "
      << *filial << " and (Conta.PCRATEIO = 'S' or CP.PCRATEIO = 'S')";
    if (lote)
        c << " and L.LCLOTE = " << *lote;
    c << " order by L.LCSEQUENCIA";
    Abrir(j, c, QStringLiteral("SQL"));
    MostrarColunas(j, *j.dbgdRatOrigem, ColunasLancamentos());
}

namespace {

struct LinhaRateio {
    qint64 sequencia = 0, grupo = 0, contraSequencia = 0;
    Currency debito, credito;  // the listed row's own values
    ug::DadosLancamento copia;
};

// The listed rows by posting, in list order: rows of one correlated group, or a
// pair naming each other, are one posting; the rows nothing joins (the text
// import's row mode posts each in a group of its own) are together one more,
// where the first of them is listed, so that their copies balance as the rows do.
std::vector<std::vector<std::size_t>> LancamentosDaLista(const std::vector<LinhaRateio>& linhas)
{
    std::vector<std::size_t> raiz(linhas.size());
    for (std::size_t i = 0; i < raiz.size(); ++i)
        raiz[i] = i;
    auto achar = [&raiz](std::size_t i) {
        while (raiz[i] != i)
            i = raiz[i] = raiz[raiz[i]];
        return i;
    };
    auto unir = [&](std::size_t a, std::size_t b) {
        a = achar(a);
        b = achar(b);
        if (a != b)
            raiz[std::max(a, b)] = std::min(a, b);
    };
    std::unordered_map<qint64, std::size_t> porGrupo, porSequencia;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        porSequencia.emplace(linhas[i].sequencia, i);
        if (linhas[i].grupo > 0)
            if (const auto [it, novo] = porGrupo.emplace(linhas[i].grupo, i); !novo)
                unir(it->second, i);
    }
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (const auto par = porSequencia.find(linhas[i].contraSequencia);
            linhas[i].contraSequencia > 0 && par != porSequencia.end())
            unir(par->second, i);
    std::unordered_map<std::size_t, std::size_t> tamanho;
    for (std::size_t i = 0; i < linhas.size(); ++i)
        ++tamanho[achar(i)];
    std::vector<std::vector<std::size_t>> lancamentos;
    std::unordered_map<std::size_t, std::size_t> posicao;
    constexpr std::size_t kSoltas = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::size_t raizDe = achar(i);
        const auto [it, novo] = posicao.emplace(tamanho[raizDe] == 1 ? kSoltas : raizDe, lancamentos.size());
        if (novo)
            lancamentos.emplace_back();
        lancamentos[it->second].push_back(i);
    }
    return lancamentos;
}

// The copies of one posting at the percentage, in cents: each side's copies sum
// to that side's total at the percentage, the cents their own rounding leaves
// going to the side's greatest leg (the first listed among equals), so a
// posting that balanced is copied balanced.
std::vector<ug::DadosLancamento> CopiasRateadas(const std::vector<LinhaRateio>& linhas,
                                                const std::vector<std::size_t>& lancamento, Currency percentual)
{
    std::vector<ug::DadosLancamento> copias;
    for (std::size_t i : lancamento) {
        copias.push_back(linhas[i].copia);
        copias.back().debito = ValorRateado(linhas[i].debito, percentual);
        copias.back().credito = ValorRateado(linhas[i].credito, percentual);
    }
    auto acertar = [&](Currency LinhaRateio::*origem, Currency ug::DadosLancamento::*copia) {
        Currency total, rateado;
        std::size_t maior = 0;
        for (std::size_t k = 0; k < lancamento.size(); ++k) {
            const Currency v = linhas[lancamento[k]].*origem;
            total += v;
            rateado += copias[k].*copia;
            if (v.abs() > (linhas[lancamento[maior]].*origem).abs())
                maior = k;
        }
        copias[maior].*copia += ValorRateado(total, percentual) - rateado;
    };
    acertar(&LinhaRateio::debito, &ug::DadosLancamento::debito);
    acertar(&LinhaRateio::credito, &ug::DadosLancamento::credito);
    return copias;
}

}  // namespace

void RatearDespesa(TfmCtbRotinaMensal& j, db::Query& /*pesquisa: quPesquisa, refilled below*/,
                   const QString& loteDestino,
                   const QString& filialDestino, Currency percentual, std::optional<QDate> data)
{
    const QString filialInvalida = QStringLiteral("Filial Inválida!");
    const auto filial = Inteiro(filialDestino, filialInvalida);
    // Copies of a branch without a company row would belong to no company.
    if (!filial || ug::ContadorDados(QStringLiteral("PACODIGO"), QStringLiteral("AUGC01PA"), *filial) == 0)
        ug::MostraAviso(filialInvalida, true);
    if (percentual <= Currency())
        ug::MostraAviso(QStringLiteral("Percentual de rateio Inválido!"), true);
    if (!data || !data->isValid())
        ug::MostraAviso(QStringLiteral("Data lançamento Inválida!"), true);
    // Copies in lot 0 would belong to no lot the user can find.
    const int lote = Inteiro(loteDestino, QStringLiteral("Lote Inválido")).value_or(0);
    if (lote <= 0)
        ug::MostraAviso(QStringLiteral("Informe o lote destino!"), true);
    // The copies go into the target branch on the day typed.
    ug::BloqueioLancamentos bloqueio;
    bloqueio.Data(*filial, *data);
    bloqueio.Verificar();

    // The list on screen may be another tab's: the tab's own search comes first.
    PesquisarRatDespesa(j, j.edRatLoteOrigem->text(), j.edRatFilialOrigem->text());
    db::Query& pesquisa = j.quPesquisa;
    ui::WaitCursor ampulheta;
    db::ControlsDisabled congelada(pesquisa);
    std::vector<LinhaRateio> linhas;
    for (pesquisa.first(); !pesquisa.eof(); pesquisa.next()) {
        auto campo = [&pesquisa](const char* nome) -> const db::Field& {
            return pesquisa.fieldByName(QString::fromLatin1(nome));
        };
        LinhaRateio l;
        l.sequencia = campo("LCSEQUENCIA").asInteger();
        l.grupo = campo("LCRECODIGO").isNull() ? 0 : campo("LCRECODIGO").asInteger();
        l.contraSequencia = campo("LCCONTRAPARTIDASEQ").isNull() ? 0 : campo("LCCONTRAPARTIDASEQ").asInteger();
        l.debito = campo("LCVALORDEBITO").asCurrency();
        l.credito = campo("LCVALORCREDITO").asCurrency();
        ug::DadosLancamento& d = l.copia;
        d.conta = int(campo("PCCODIGO").asInteger());
        d.lote = lote;
        d.historico = campo("LCHISTORICO").asString();
        d.data = *data;
        d.documento = campo("LCDOCUMENTO").asString();
        d.contraPartida = int(campo("LCCONTRAPARTIDA").asInteger());
        d.empresa = *filial;
        d.centroCusto = -1;
        d.movimentoTipo = QStringLiteral("RD");
        linhas.push_back(std::move(l));
    }
    // Every copy's accounts take entries in the target branch's chart, which may
    // not be the source's: a run stopped halfway would copy its first postings
    // again when rerun.
    std::set<int> contas;
    for (const LinhaRateio& l : linhas)
        for (int conta : {l.copia.conta, l.copia.contraPartida})
            if (conta != 0)
                contas.insert(conta);
    QString recusadas;
    for (int conta : contas)
        if (!ug::ContaAnalitica(*filial, conta))
            recusadas += QStringLiteral("\rConta: %1").arg(conta);
    if (!recusadas.isEmpty())
        ug::MostraErro(ug::ContaInvalida() + QStringLiteral(" Filial %1.").arg(*filial) + recusadas);
    const std::vector<std::vector<std::size_t>> lancamentos = LancamentosDaLista(linhas);
    ExecucaoDocumentos execucao(int(lancamentos.size()), QStringLiteral("Rateando despesas..."));
    for (const std::vector<std::size_t>& lancamento : lancamentos) {
        if (execucao.Cancelada())
            return;
        std::vector<ug::DadosLancamento> copias = CopiasRateadas(linhas, lancamento, percentual);
        ug::Log(kMarcaRateio, QStringLiteral("Lançamento %1 rateado").arg(linhas[lancamento.front()].sequencia));
        // The copies of one posting stand or fall together.
        execucao.Documento([&] {
            for (const ug::DadosLancamento& d : copias)
                // A copy its percentage or the leftover cent emptied carries nothing.
                if (!d.debito.isZero() || !d.credito.isZero())
                    ug::InserirCtbLancamento(d);
        });
    }
    ug::MostraAviso(kSucesso, false);
}

}  // namespace ctb::monthly_routines
