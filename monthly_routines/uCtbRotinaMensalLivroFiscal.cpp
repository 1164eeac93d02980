#include "uCtbRotinaMensalLivroFiscal.h"

#include "Abort.h"
#include "Controls.h"
#include "DbError.h"
#include "DbGrid.h"
#include "Statement.h"
#include "Form.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uContaFilial.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"
#include "uDataCtb.h"
#include "uDados.h"
#include "uExibirRelatorio.h"
#include "uLFContaNosTotais.h"
#include "uBloqueio.h"
#include "uLancamento.h"
#include "uListaNaoLancados.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uValores.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace ctb::monthly_routines {

namespace {

const QString kMarca = QStringLiteral("[TfmCtbRotinaMensal.ImportarLFMovimento]");

// Columns 15 to 34 of a book line: the fiscal figures, carried so the grid and
// the list show the line whole.
const char* const kValoresLinha =
    "mov.BASE_CALCULO, mov.ALIQ_ICMS, mov.VL_ICMS, mov.VL_ISENTO, mov.VL_OUTRAS, mov.BASE_CALCULO_IPI, "
    "mov.ALIQ_IPI, mov.VALOR_IPI, mov.ISENTO_IPI, mov.OUTRAS_IPI, mov.ESTADO, mov.A_NF, mov.AUX1, mov.AUX2, "
    "cast(mov.RBASE_SUBSTITUICAO as numeric(10,3)) as RBASE_SUBSTITUICAO, "
    "cast(mov.RICMS_SUBSTITUICAO as numeric(10,3)) as RICMS_SUBSTITUICAO, cast(mov.RAUX1 as numeric(10,3)) as RAUX1, "
    "mov.IAUX2, mov.SAUX3, mov.FMHISTORICO";

const char* const kColunasLinha =
    "mov.CODIGO, mov.FILIAL, mov.OPERACAO, mov.OFCODIGOITEM, mov.EMITENTE, mov.CODIGO_FISCAL, mov.CODIGO_CONTABIL, "
    "cast(mov.ESPECIE as varchar(10)) as ESPECIE, mov.SERIE, mov.NUMERO_DOCUMENTO, mov.DATA_MOV_ENT, "
    "mov.DATA_DOC_FIS, mov.TIPO_MOVIMENTO_ESC, %1, mov.LCSEQUENCIA, mov.FMCANCELADO, mov.CODIGO_MSG, "
    "pc.PCDESCRICAO, pc.PCCODIGO, pc.PCORDENACAO, f.FCOD, f.FNOME, f.FCTACTB, c.CODIGO_CLIENTE, c.NOME, "
    "c.CONTA_CONTABIL";

struct Selecao {
    QString sql;
    db::Params params;
};

bool DataVazia(const QString& texto) { return texto.trimmed().remove(u'/').trimmed().isEmpty(); }

// A typed bound: empty is none; a date that is not one stops the routine.
std::optional<QDate> DataDoPeriodo(const QString& texto)
{
    if (DataVazia(texto))
        return std::nullopt;
    const auto d = TfmCtbRotinaMensal::DataDoTexto(texto);
    if (!d)
        ug::MostraErro(QStringLiteral("Data informada inválida."));
    return d;
}

// "'A1', 'B2'": the series, unquoted. Anything else is refused, its text selected.
QStringList SeriesExcetuadas(ui::Edit& campo)
{
    const auto series = ug::CodigosEntreAspas(campo.text());
    if (!series) {
        ug::MostraAviso(QStringLiteral("Lista de séries inválida."), false);
        campo.setFocus();
        campo.selectAll();
        throw Abort();
    }
    return *series;
}

class Montagem {
public:
    QString sql;
    db::Params params;

    QString valor(const db::Value& v)
    {
        const QString nome = QStringLiteral("lf%1").arg(params.size());
        params.emplace_back(nome, v);
        return u':' + nome;
    }
    void filtro(const ug::Filtro& f)
    {
        sql += f.sql;
        params.insert(params.end(), f.params.begin(), f.params.end());
    }
    void series(const QString& coluna, const QStringList& lista)
    {
        if (lista.isEmpty())
            return;
        QStringList marcas;
        for (const QString& s : lista)
            marcas << valor(s);
        sql += QStringLiteral(" and coalesce(%1, '') not in (%2)").arg(coluna, marcas.join(QStringLiteral(", ")));
    }
};

// Account bounds are whole numbers; anything else stops the search.
std::optional<qint64> Conta(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 c = texto.trimmed().toLongLong(&ok);
    if (!ok)
        ug::MostraErro(QStringLiteral("Período informado Inválido."));
    return c;
}

Selecao MontarSelecao(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                      const QString& contaFim, const QString& docIni, const QString& docFim, int tipoImpostos)
{
    const auto dataIni = DataDoPeriodo(inicio);
    const auto dataFim = DataDoPeriodo(fim);
    const auto primeira = Conta(contaIni);
    const auto ultima = Conta(contaFim);
    const QStringList series = SeriesExcetuadas(*j.edExcetoSeries);
    const bool porItem = ug::dmGlobal->ModoLFOperacaoItem() == u"O";
    QString filial = j.edLFFilial->text().trimmed();
    if (filial.isEmpty())
        filial = QStringLiteral("%1").arg(ug::dmGlobal->iEmpresaAtiva, 2, 10, QChar(u'0'));

    Montagem m;
    // What the registers' one rule reads to tell whether the line counts: its
    // document, whether it or its document is cancelled, and its situation.
    const QString colunas = QString::fromLatin1(kColunasLinha).arg(QString::fromLatin1(kValoresLinha)) +
                            QStringLiteral(", coalesce(mov.FMNFCODIGO, 0) as FMNFCODIGO, %1 as LFCANCELADO, %2 as "
                                           "LFSITUACAO")
                                .arg(frame::LinhaOuDocumentoCancelado(QStringLiteral("mov"), QStringLiteral("nf")),
                                     frame::SituacaoDaLinha(QStringLiteral("mov"), QStringLiteral("nf")));
    // By item, a line without items (typed, or converted in another mode) is an
    // item of its own: its value, its account and its operation.
    const auto itemOuLinha = [](const char* coluna) {
        return frame::ColunaItemOuLinha(QLatin1String(coluna), QStringLiteral("it"), QStringLiteral("mov"),
                                        QStringLiteral("it"));
    };
    const QString operacaoItem = itemOuLinha("MEITCFOP");
    const QString contaItem =
        ug::LFContaPorMapeamento()
            ? QStringLiteral("(select first 1 case when mov.TIPO_MOVIMENTO_ESC = 'E' then x.PCCODIGODEBITO else "
                             "x.PCCODIGOCREDITO end from ACXC94XP x where x.XPID = 'T' and x.OFCODIGO = %1 and "
                             "x.XPLOCAL = mov.FILIAL)")
                  .arg(operacaoItem)
            : itemOuLinha("FMITCONTACONTABIL");
    QString itemConta;
    if (porItem)
        itemConta = QStringLiteral(", %1 as FMITCONTACONTABIL, %2 as MEITCFOP").arg(contaItem, operacaoItem);
    m.sql = porItem ? QStringLiteral("select sum(%1) as VALOR_CONTABIL, ").arg(itemOuLinha("FMITVALORCONTABIL"))
                    : QStringLiteral("select distinct mov.VALOR_CONTABIL, ");
    m.sql += colunas + itemConta + QStringLiteral(" from ALFM2001 mov");
    m.sql += QStringLiteral(" left join ACBC15PC pc on pc.PCCODIGO = mov.CODIGO_CONTABIL and pc.PACODIGO = ") +
             m.valor(ug::dmGlobal->iEmpresaAtiva);
    m.sql += QStringLiteral(" left join ALFM20NF nf on nf.FMNFCODIGO = mov.FMNFCODIGO"
                            " left join AUGC0501 f on f.FCOD = mov.EMITENTE"
                            " left join AUGC0301 c on c.CODIGO_CLIENTE = mov.EMITENTE");
    m.sql += porItem ? QStringLiteral(" left join ALFM20IT it on it.FMNFCODIGO = mov.FMNFCODIGO and it.FMAGRUPA = "
                                      "mov.FMAGRUPA left join AFVC0901 Ope on Ope.COD_OP = %1")
                           .arg(operacaoItem)
                     : QStringLiteral(" left join AFVC0901 Ope on Ope.COD_OP = mov.OPERACAO");
    // Another company may have a branch of the same code: its lines are its own.
    // A cancelled line (flagged, or of movement "C") is read, so the run names it;
    // so is a line without its accounting code, which it cannot post.
    m.sql += QStringLiteral(" where mov.FILIAL = ") + m.valor(filial) + QStringLiteral(" and mov.IAUX2 = ") +
             m.valor(ug::dmGlobal->iEmpresaAtiva);
    if (j.ckLFContasOperacao->isChecked())
        m.sql += QStringLiteral(" and (Ope.CTA_CONTABIL > 0)");
    // Except a line posted before, read whatever it has become so the run can take
    // its pair out.
    if (j.ckLFExcetoCancelado->isChecked())
        m.sql += QStringLiteral(" and ((%1) or coalesce(mov.LCSEQUENCIA, 0) > 0)")
                     .arg(frame::LinhaNaoCancelada(QStringLiteral("mov")));
    if (j.cbLFMovimento->itemIndex() == 0)
        m.sql += QStringLiteral(" and (mov.TIPO_MOVIMENTO_ESC = 'E')");
    else if (j.cbLFMovimento->itemIndex() == 1)
        m.sql += QStringLiteral(" and (mov.TIPO_MOVIMENTO_ESC = 'S')");
    if (tipoImpostos == 0)
        m.sql += QStringLiteral(" and (mov.AUX1 is null or mov.AUX1 = 'IMP')");
    else if (tipoImpostos == 1)
        m.sql += QStringLiteral(" and (mov.AUX1 = 'ISS')");
    if (primeira)
        m.sql += QStringLiteral(" and mov.CODIGO_CONTABIL >= ") + m.valor(*primeira);
    if (ultima)
        m.sql += QStringLiteral(" and mov.CODIGO_CONTABIL <= ") + m.valor(*ultima);
    m.filtro(ug::AdicionaFiltro(QStringLiteral("mov.NUMERO_DOCUMENTO"), docIni, docFim, db::FieldType::String,
                                QStringLiteral("F")));
    const QString dataMov =
        QStringLiteral("(case when mov.TIPO_MOVIMENTO_ESC = 'S' then mov.DATA_DOC_FIS else mov.DATA_MOV_ENT end)");
    const db::Value inicioDia = dataIni ? db::Value(QDateTime(*dataIni, QTime(0, 0))) : db::Value();
    const db::Value fimDia = dataFim ? db::Value(QDateTime(*dataFim, QTime(23, 59, 59, 999))) : db::Value();
    if (dataIni)
        m.sql += QStringLiteral(" and ") + dataMov + QStringLiteral(" >= ") + m.valor(inicioDia);
    if (dataFim)
        m.sql += QStringLiteral(" and ") + dataMov + QStringLiteral(" <= ") + m.valor(fimDia);
    m.series(QStringLiteral("mov.SERIE"), series);
    if (porItem)
        m.sql += QStringLiteral(" group by ") +
                 QString(colunas).remove(QRegularExpression(QStringLiteral(" as [A-Z_0-9]+"))) +
                 (ug::LFContaPorMapeamento() ? QStringLiteral(", ") + operacaoItem
                                             : QStringLiteral(", %1, %2").arg(contaItem, operacaoItem));

    // The commercial module's "PR" documents, by item, summed per document; a
    // denied or cancelled one is marked as the registers would mark its book
    // document, so it is never posted either.
    m.sql += QStringLiteral(
                 " union all select sum(movite.VALOR_TOTAL_UNIT), 0, movite.MELOCAL, movite.COD_OP, ' ', doc.COD_CLI, "
                 "Ope.COD_NATUREZA, 0, doc.ESPECIE, movite.SERIE, movite.DOCUMENTO, cast(movite.DATA as timestamp), "
                 "cast(movite.DATA as timestamp), doc.ENTRADA_SAIDA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '', '', 0, 0, 0, "
                 "0, 0, '', '', doc.LCRECODIGO, '', '', '', 0, '', f.FCOD, f.FNOME, '', c.CODIGO_CLIENTE, c.NOME, '', 0, "
                 "case when %1 then 'S' else 'N' end, case when %2 then '%3' else '' end")
                 .arg(frame::NotaCancelada(QStringLiteral("doc")), frame::NotaDenegada(QStringLiteral("doc")),
                      frame::SituacaoDenegada);
    if (porItem)
        m.sql += QStringLiteral(", 0, ''");
    m.sql += QStringLiteral(
        " from ACEM14IT movite left join AFVC0901 Ope on Ope.COD_OP = movite.COD_OP"
        " left join ACEM1401 doc on doc.COD_CLI = movite.COD_CLI and doc.OPERACAO_DOC = movite.COD_OP and "
        "doc.DOCUMENTO = movite.DOCUMENTO and doc.SERIE_DOC = movite.SERIE and doc.LOCAL_DOC = movite.MELOCAL"
        " left join AUGC0501 f on f.FCOD = doc.COD_CLI left join AUGC0301 c on c.CODIGO_CLIENTE = doc.COD_CLI"
        " where movite.MELOCAL like ") +
             m.valor(filial) + QStringLiteral(" and movite.SERIE = 'PR'");
    if (dataIni)
        m.sql += QStringLiteral(" and movite.DATA >= ") + m.valor(*dataIni);
    if (dataFim)
        m.sql += QStringLiteral(" and movite.DATA <= ") + m.valor(*dataFim);
    m.series(QStringLiteral("movite.SERIE"), series);
    m.filtro(ug::AdicionaFiltro(QStringLiteral("movite.DOCUMENTO"), docIni, docFim, db::FieldType::String,
                                QStringLiteral("F")));
    m.sql += QStringLiteral(
        " group by movite.MELOCAL, movite.COD_OP, doc.COD_CLI, Ope.COD_NATUREZA, doc.ESPECIE, movite.SERIE, "
        "movite.DOCUMENTO, movite.DATA, doc.ENTRADA_SAIDA, doc.LCRECODIGO, f.FCOD, f.FNOME, c.CODIGO_CLIENTE, c.NOME, "
        "doc.MEDENEGADO, doc.OPERACAOP"
        " order by 1");
    return {m.sql, m.params};
}

void MostrarNaGrade(TfmCtbRotinaMensal& j)
{
    j.LimpaDbgrids();
    ui::DbGrid& g = *j.dbgdLFRegEnc;
    g.setDataSource(&j.dsPesquisa);
    g.clearColumns();
    const bool mapeamento = ug::LFContaPorMapeamento() && ug::dmGlobal->ModoLFOperacaoItem() == u"O";
    for (const char* campo : {"CODIGO_FISCAL", "NUMERO_DOCUMENTO", "SERIE", mapeamento ? "FMITCONTACONTABIL" : "PCCODIGO",
                              "PCDESCRICAO", "PCORDENACAO", "DATA_MOV_ENT", "VALOR_CONTABIL", "BASE_CALCULO",
                              "LCSEQUENCIA"})
        g.addColumn(QString::fromLatin1(campo));
    g.columnOfField(QStringLiteral("BASE_CALCULO"))->setVisible(false);
    g.columnOfField(QStringLiteral("LCSEQUENCIA"))->setTitle(QStringLiteral("Lcto.Gerado"));
    auto formato = [&j](const char* campo) -> db::Field* { return j.quPesquisa.findField(QString::fromLatin1(campo)); };
    for (const char* campo : {"VALOR_CONTABIL", "BASE_CALCULO"})
        if (db::Field* f = formato(campo))
            f->setDisplayFormat(QStringLiteral("###,###,##0.00"));
    if (db::Field* f = formato("DATA_MOV_ENT"))
        f->setEditMask(QStringLiteral("!99/99/99;1;_"));
    if (db::Field* f = formato("PCORDENACAO"))
        f->setEditMask(ug::dmGlobal->sMascaraConta + QStringLiteral(";0;_"));
    if (db::Field* f = formato(mapeamento ? "FMITCONTACONTABIL" : "PCCODIGO"))
        f->setDisplayFormat(QStringLiteral("0000000"));
}

// Opens the selection; false when it has no row.
bool Selecionar(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                const QString& contaFim, const QString& docIni, const QString& docFim, int tipoImpostos)
{
    ui::WaitCursor ampulheta;
    j.quPesquisa.close();
    const Selecao s = MontarSelecao(j, inicio, fim, contaIni, contaFim, docIni, docFim, tipoImpostos);
    j.quPesquisa.setSql(s.sql);
    for (const auto& [nome, valor] : s.params)
        j.quPesquisa.setParam(nome, valor);
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(QStringLiteral("SQL"), ug::GetSQLtextComParametros(j.quPesquisa), false,
                               QStringLiteral("Confirmação"));
    try {
        j.quPesquisa.open();
    } catch (const db::DbError&) {
        ug::MostraAviso(QStringLiteral("Período informado Inválido."), false);
        throw Abort();
    }
    const bool vazia = j.quPesquisa.isEmpty();
    if (vazia)
        ug::MostraAviso(QStringLiteral("Nenhum Registro Encontrado."), false);
    MostrarNaGrade(j);
    return !vazia;
}

QString Texto(db::Query& q, const char* campo) { return q.fieldByName(QString::fromLatin1(campo)).asString().trimmed(); }
int Inteiro(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}
int Inteiro(db::Query& q, const char* campo)
{
    const db::Field& f = q.fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? 0 : int(f.asInteger());
}

bool NoPlano(int conta, int empresa)
{
    return conta > 0 && ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("ACBC15PC"),
                                                  QStringLiteral("where PCCODIGO = :c and PACODIGO = :e"),
                                                  {{QStringLiteral("c"), conta}, {QStringLiteral("e"), empresa}}) > 0;
}

struct Contas {
    int debito = 0, credito = 0;
};

// The account rules: mapping, the line's account, the partner's or the operation's
// contra account, the swap of exits, the branch's own mapping.
Contas EscolherContas(TfmCtbRotinaMensal& j, db::Query& q, bool saida, bool porItem)
{
    Contas c;
    const QString codigo = porItem ? Texto(q, "MEITCFOP")
                                   : (saida && !Texto(q, "OFCODIGOITEM").isEmpty() ? Texto(q, "OFCODIGOITEM")
                                                                                   : Texto(q, "OPERACAO"));
    if (j.cbLFConta->itemIndex() == 1) {
        const db::Params p{{QStringLiteral("o"), codigo}, {QStringLiteral("f"), Texto(q, "FILIAL")}};
        const QString onde = QStringLiteral("where XPID = 'T' and OFCODIGO = :o and XPLOCAL = :f");
        c.debito = int(ug::CarregaNumeroInteiro(QStringLiteral("first 1 coalesce(PCCODIGODEBITO, 0)"),
                                                QStringLiteral("ACXC94XP"), onde, p));
        c.credito = int(ug::CarregaNumeroInteiro(QStringLiteral("first 1 coalesce(PCCODIGOCREDITO, 0)"),
                                                 QStringLiteral("ACXC94XP"), onde, p));
    }
    if (c.debito < 1)
        c.debito = Inteiro(q, "PCCODIGO");
    if (c.credito < 1) {
        c.credito = Inteiro(Texto(q, saida ? "CONTA_CONTABIL" : "FCTACTB"));
        if (porItem)
            c.debito = Inteiro(q, "FMITCONTACONTABIL");
        const QString operacao = porItem ? Texto(q, "MEITCFOP") : Texto(q, "OPERACAO");
        if (porItem && ug::dmGlobal->bDetectarErroSQL)
            ug::MostraAvisoExtenso(QStringLiteral("Contas"),
                                   QStringLiteral("Débito: %1\rCrédito: %2\rConta_Contabil: %3\rfctactb: %4\r"
                                                  "fmitcontacontabil: %5")
                                       .arg(c.debito)
                                       .arg(c.credito)
                                       .arg(Texto(q, "CONTA_CONTABIL"), Texto(q, "FCTACTB"),
                                            Texto(q, "FMITCONTACONTABIL")),
                                   false, QStringLiteral("Confirmação"));
        // The operation's contra account, when it has one, wins over the partner's.
        if (!operacao.isEmpty()) {
            const int contra = int(ug::CarregaNumeroInteiro(QStringLiteral("first 1 coalesce(PCCODIGOCONTRAPARTIDA, 0)"),
                                                            QStringLiteral("AFVC0901"), QStringLiteral("where COD_OP = :o"),
                                                            {{QStringLiteral("o"), operacao}}));
            if (contra > 0)
                c.credito = contra;
        }
    }
    if (saida && j.cbLFConta->itemIndex() == 0)
        std::swap(c.debito, c.credito);
    if (ug::LFContaPorFilial())
        ug::LFMovVerificaContaContabilFilial(c.credito, c.debito, Texto(q, "FILIAL"),
                                             Texto(q, saida ? "CODIGO_CLIENTE" : "FCOD"), Texto(q, "OPERACAO"));
    if (j.ckInverterLcto->isChecked())
        std::swap(c.debito, c.credito);
    return c;
}

// Everything an earlier run posted for a line, as (company, sequence): the
// pointed entry, its contra entry and the other pairs of its correlated group (a
// line gives a pair per item operation, all in the group of its first pair), in
// whatever company holds them: a book line is the active company's, so whatever
// it points to its runs posted; a "PR" document pointing to another company's
// entry never gets here.
std::vector<std::pair<int, int>> LancamentosDaLinha(int sequencia)
{
    std::vector<std::pair<int, int>> out;
    if (sequencia < 1)
        return out;
    auto& banco = ug::dmGlobal->Database1;
    db::Statement s(banco,
                    QStringLiteral("select PACODIGO, coalesce(LCCONTRAPARTIDASEQ, 0), coalesce(LCRECODIGO, 0) from "
                                   "ACBM19LC where LCSEQUENCIA = :s"),
                    &ug::dmGlobal->IBTransaction1());
    s.setParam(QStringLiteral("s"), sequencia);
    s.execute();
    std::vector<std::pair<int, std::vector<int>>> achados;
    while (s.fetch())
        achados.push_back({int(s.value(0).asInt()), {sequencia, int(s.value(1).asInt()), -int(s.value(2).asInt())}});
    for (auto& [empresa, sequencias] : achados) {
        const int grupo = -sequencias.back();
        sequencias.pop_back();
        if (grupo > 0) {
            db::Statement g(banco,
                            QStringLiteral("select LCSEQUENCIA from ACBM19LC where PACODIGO = :e and LCRECODIGO = :g "
                                           "and LCMOVIMENTOTIPO = 'LF'"),
                            &ug::dmGlobal->IBTransaction1());
            g.setParams({{QStringLiteral("e"), empresa}, {QStringLiteral("g"), grupo}});
            g.execute();
            while (g.fetch())
                sequencias.push_back(int(g.value(0).asInt()));
        }
        std::sort(sequencias.begin(), sequencias.end());
        sequencias.erase(std::unique(sequencias.begin(), sequencias.end()), sequencias.end());
        for (int seq : sequencias)
            if (seq > 0)
                out.emplace_back(empresa, seq);
    }
    return out;
}

// The day a row's pair is posted on: an exit's document day by item, else the
// movement day.
QDate DiaDoPar(db::Query& q, bool saida, bool porItem)
{
    return q.fieldByName(saida && porItem ? QStringLiteral("DATA_DOC_FIS") : QStringLiteral("DATA_MOV_ENT")).asDate();
}

// A book line (not a "PR" document) that carries no accounting code, where the
// company's mode takes the code from the line: never posted, named with what
// to fill. A pair an earlier run posted for it stays.
bool SemContaContabil(db::Query& q)
{
    return !ug::LFContaPorFilial() && Inteiro(q, "CODIGO") >= 1 && Inteiro(q, "CODIGO_CONTABIL") <= 0;
}

// The day the book reads a line in a period on: an exit's document day, an entry's movement day.
QDate DiaDoLivro(db::Query& q)
{
    return q.fieldByName(Texto(q, "TIPO_MOVIMENTO_ESC").toUpper() == u"S" ? QStringLiteral("DATA_DOC_FIS")
                                                                           : QStringLiteral("DATA_MOV_ENT"))
        .asDate();
}

void ApagarLinhaAnterior(int sequencia)
{
    for (const auto& [empresa, seq] : LancamentosDaLinha(sequencia))
        ug::CtbExcluirLancamentoCorrelacionado(empresa, seq);
}

// The source a pointer belongs to: the book line, or the "PR" document whose
// items may give a row per date.
QString ChaveDaLinha(db::Query& q)
{
    if (Texto(q, "SERIE") != u"PR")
        return QStringLiteral("L") + Texto(q, "CODIGO");
    return QStringList{QStringLiteral("PR"), Texto(q, "NUMERO_DOCUMENTO"), Texto(q, "EMITENTE"), Texto(q, "OPERACAO"),
                       Texto(q, "FILIAL")}
        .join(u'|');
}

// The document a book line belongs to, for the list: its book document, else
// the line itself (converted without one).
QString ChaveDoDocumento(db::Query& q)
{
    const int documento = Inteiro(q, "FMNFCODIGO");
    return documento > 0 ? QStringLiteral("NF%1").arg(documento) : ChaveDaLinha(q);
}

void GravarPonteiro(db::Query& q, int sequencia)
{
    const db::Value valor = sequencia > 0 ? db::Value(sequencia) : db::Value(0);
    if (Texto(q, "SERIE") != u"PR") {
        ug::UpdateCampoValor(QStringLiteral("ALFM2001"), QStringLiteral("LCSEQUENCIA"), valor,
                             QStringLiteral("where CODIGO = :c"), {{QStringLiteral("c"), Inteiro(q, "CODIGO")}});
        return;
    }
    const db::Params p{{QStringLiteral("d"), Texto(q, "NUMERO_DOCUMENTO")},
                       {QStringLiteral("c"), Texto(q, "EMITENTE")},
                       {QStringLiteral("s"), Texto(q, "SERIE")},
                       {QStringLiteral("o"), Texto(q, "OPERACAO")},
                       {QStringLiteral("l"), Texto(q, "FILIAL")}};
    ug::UpdateCampoValor(QStringLiteral("ACEM1401"), QStringLiteral("LCRECODIGO"), valor,
                         QStringLiteral("where DOCUMENTO = :d and COD_CLI = :c and SERIE_DOC = :s and "
                                        "OPERACAO_DOC = :o and LOCAL_DOC = :l"),
                         p);
    ug::UpdateCampoValor(QStringLiteral("ACEM14IT"), QStringLiteral("LCRECODIGO"), valor,
                         QStringLiteral("where DOCUMENTO = :d and COD_CLI = :c and SERIE = :s and COD_OP = :o and "
                                        "MELOCAL = :l"),
                         p);
}

// Before anything is written, the period lock: the days the rows that count post
// on, and those of what earlier runs posted for the lines read (but a "PR"
// document another company posted, which the run leaves alone).
void VerificarBloqueio(db::Query& q, int empresa, bool porItem, const QString& inicio, const QString& fim)
{
    ug::BloqueioLancamentos bloqueio;
    bloqueio.Periodo(empresa, TfmCtbRotinaMensal::DataDoTexto(inicio), TfmCtbRotinaMensal::DataDoTexto(fim));
    std::set<QString> linhas;
    for (q.first(); !q.eof(); q.next()) {
        if (SemContaContabil(q))
            continue;
        if (frame::SituacaoDoRegistro(Texto(q, "LFCANCELADO"), Texto(q, "LFSITUACAO")) == frame::Situacao::Normal)
            bloqueio.Data(empresa, DiaDoPar(q,
                                            Texto(q, "TIPO_MOVIMENTO_ESC").toUpper() == u"S" &&
                                                !Texto(q, "CODIGO_CLIENTE").isEmpty(),
                                            porItem));
        const int anterior = Inteiro(q, "LCSEQUENCIA");
        if (anterior <= 0 || !linhas.insert(ChaveDaLinha(q)).second)
            continue;
        if (Texto(q, "SERIE") == u"PR" && ug::EmpresaAlheia(anterior, empresa) > 0)
            continue;
        for (const auto& [e, seq] : LancamentosDaLinha(anterior))
            bloqueio.Lancamentos(QStringLiteral("PACODIGO = :e and LCSEQUENCIA = :s"),
                                 {{QStringLiteral("e"), e}, {QStringLiteral("s"), seq}});
    }
    bloqueio.Verificar();
}

// With "Não Importar Itens...": a row whose operation, supplier or customer has
// no account is listed (once per code) and not posted.
bool SemVinculo(TfmCtbRotinaMensal& j, db::Query& q)
{
    const QString movimento = Texto(q, "TIPO_MOVIMENTO_ESC").toUpper();
    const QString fornecedor = Texto(q, "FCTACTB"), cliente = Texto(q, "CONTA_CONTABIL");
    const bool semOperacao = Texto(q, "FMITCONTACONTABIL").isEmpty();
    const bool semFornecedor = movimento == u"E" && (fornecedor.isEmpty() || fornecedor == u"000000");
    const bool semCliente = movimento == u"S" && cliente.isEmpty();
    if (!semOperacao && !semFornecedor && !semCliente)
        return false;
    ug::Log(kMarca, QStringLiteral("Operação [%1] sem vínculo contábil. Valor: [%2].")
                        .arg(Texto(q, "MEITCFOP"), Texto(q, "VALOR_CONTABIL")));
    auto listar = [&j](const QString& tipo, const QString& codigo, const QString& descricao) {
        db::ClientDataSet& l = j.cdsContasSemVinculo;
        if (l.locate(QStringLiteral("TIPO;CODIGO"), {db::Value(tipo), db::Value(codigo)}))
            return;
        l.append();
        l.fieldByName(QStringLiteral("TIPO")).setAsString(tipo);
        l.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        l.fieldByName(QStringLiteral("DESCRICAO")).setAsString(descricao.left(60));
        l.post();
    };
    if (semOperacao)
        listar(QStringLiteral("Operação"), Texto(q, "MEITCFOP"),
               ug::CarregaDado(QStringLiteral("DESC_NATUREZA"), QStringLiteral("AFVC0901"),
                               QStringLiteral("where COD_OP = :o"), {{QStringLiteral("o"), Texto(q, "MEITCFOP")}}));
    if (!Texto(q, "FCOD").isEmpty() && (fornecedor.isEmpty() || fornecedor == u"000000"))
        listar(QStringLiteral("Fornecedor"), Texto(q, "FCOD"), Texto(q, "FNOME"));
    if (!Texto(q, "CODIGO_CLIENTE").isEmpty() && cliente.isEmpty())
        listar(QStringLiteral("Cliente"), Texto(q, "CODIGO_CLIENTE"), Texto(q, "NOME"));
    return true;
}

// Checks 2 to 4: the period, the lot and the destination company (with the
// chart copy). Returns the lot and the company.
std::pair<int, int> Verificar(TfmCtbRotinaMensal& j, const QString& inicio, const QString& lote)
{
    auto parar = [](const QString& texto) {
        ug::Log(kMarca, QStringLiteral("***FIM"));
        ug::MostraErro(texto);
    };
    const auto dataIni = TfmCtbRotinaMensal::DataDoTexto(inicio);
    if (!dataIni)
        parar(QStringLiteral("Data informada inválida."));
    if (*dataIni < ug::dmGlobal->dDataProcessamento)
        parar(QStringLiteral("Você não pode fazer lançamento com data anterior a data de processamento."));
    bool ok = false;
    const int numeroLote = lote.trimmed().toInt(&ok);
    if (!ok)
        parar(QStringLiteral("Número do Lote Inválido."));
    const int ativa = ug::dmGlobal->iEmpresaAtiva;
    const QString destinoTexto = j.edLFFilialDestino->text().trimmed();
    if (destinoTexto.isEmpty() || destinoTexto == QString::number(ativa))
        return {numeroLote, ativa};
    ug::Log(kMarca, QStringLiteral("Filial destino: ") + destinoTexto);
    const int destino = destinoTexto.toInt(&ok);
    // A company without its row would own entries nobody can reach.
    if (!ok || ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("AUGC01PA"),
                                        QStringLiteral("where PACODIGO = :e"), {{QStringLiteral("e"), destino}}) < 1)
        parar(QStringLiteral("Filial Destino Inválida."));
    if (ug::LFCopiarPlanoContas() &&
        ug::MostraPergunta(QStringLiteral("Deseja importar Plano de Conta Contábil para filial destino?"),
                           {QStringLiteral("Sim"), QStringLiteral("Não")},
                           // Either answer goes on to import: unanswered, the import stops.
                           ui::msg::Unanswered::stopsTheOperation())
            == u"Sim") {
        try {
            ug::ImportarPlanoContas(ativa, destino);
            ug::dmGlobal->IBTransaction1().commitRetaining();
        } catch (const db::DbError&) {
            parar(QStringLiteral("Filial Destino Inválida."));
        }
    }
    return {numeroLote, destino};
}

}  // namespace

void PesquisarLFMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                          const QString& contaFim, const QString& docIni, const QString& docFim, int tipoImpostos)
{
    Selecionar(j, inicio, fim, contaIni, contaFim, docIni, docFim, tipoImpostos);
}

void ImportarLFMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                         const QString& contaFim, const QString& docIni, const QString& docFim, const QString& lote,
                         int tipoImpostos)
{
    ug::Log(kMarca, QStringLiteral("***INICIO"));
    const auto [numeroLote, empresa] = Verificar(j, inicio, lote);
    const bool porItem = ug::dmGlobal->ModoLFOperacaoItem() == u"O";
    db::Query& q = j.quPesquisa;
    db::ClientDataSet& semVinculo = j.cdsContasSemVinculo;
    if (!semVinculo.isActive())
        semVinculo.createDataSet();
    semVinculo.setIndexFieldNames(QStringLiteral("TIPO;CODIGO"));
    semVinculo.emptyDataSet();
    Selecionar(j, inicio, fim, contaIni, contaFim, docIni, docFim, tipoImpostos);
    ui::WaitCursor ampulheta;
    db::ControlsDisabled congelada(q);
    VerificarBloqueio(q, empresa, porItem, inicio, fim);
    ExecucaoDocumentos execucao(q.recordCount(), QStringLiteral("Importando livro fiscal..."));
    // Rows read and not posted, said once at the end so a 0 in "Lcto.Gerado" has its reason.
    ListaNaoLancados naoImportadas;
    // Per line (or "PR" document), the "P" row of its first pair posted by this run:
    // the line's earlier pairs go once, with that first pair, and its later pairs
    // join that pair's group, so a rerun finds them all through the one pointer.
    std::map<QString, int> primeiroPar;
    // A row left at the question keeps its earlier pair only while no other row of
    // its line has deleted the line's: then it is listed, so the loss is said.
    std::set<QString> limpas;
    std::map<QString, QStringList> puladas;
    std::set<QString> alheias;
    auto linhaLimpa = [&](const QString& chave) {
        limpas.insert(chave);
        for (const QString& linha : puladas[chave])
            naoImportadas.Acrescentar(linha);
        puladas.erase(chave);
    };
    for (q.first(); !q.eof(); q.next()) {
        if (execucao.Cancelada())
            return;
        ug::Log(kMarca, QStringLiteral("quPesquisa.recno:"), QString::number(q.recNo()));
        // What no register counts (a line or document cancelled, a denied
        // document) is never posted, whatever its movement or its links.
        const frame::Situacao situacao =
            frame::SituacaoDoRegistro(Texto(q, "LFCANCELADO"), Texto(q, "LFSITUACAO"));
        const bool conta = situacao == frame::Situacao::Normal;
        // Without its code a line is named when it counts, and left as it is.
        if (SemContaContabil(q)) {
            if (conta)
                naoImportadas.SemContaContabil(ChaveDaLinha(q), Texto(q, "NUMERO_DOCUMENTO"), Texto(q, "SERIE"),
                                               DiaDoLivro(q),
                                               q.fieldByName(QStringLiteral("VALOR_CONTABIL")).asCurrency());
            continue;
        }
        if (conta && j.ckExcetoItemSemCtaContab->isChecked() && SemVinculo(j, q))
            continue;
        ug::Log(kMarca, QStringLiteral("Vai fazer o lançamento"));
        const QString chave = ChaveDaLinha(q);
        if (alheias.contains(chave))
            continue;
        // A "PR" document is kept by branch: when another company's entry is the
        // one it points to, the whole document is left to that company.
        if (Texto(q, "SERIE") == u"PR" && !primeiroPar.contains(chave))
            if (const int outra = ug::EmpresaAlheia(Inteiro(q, "LCSEQUENCIA"), empresa); outra > 0) {
                naoImportadas.Acrescentar(ug::JaContabilizado(
                    QStringLiteral("Documento %1, série %2").arg(Texto(q, "NUMERO_DOCUMENTO"), Texto(q, "SERIE")),
                    outra));
                alheias.insert(chave);
                continue;
            }
        const bool primeiraDaLinha = !primeiroPar.contains(chave);
        const int anterior = primeiraDaLinha ? Inteiro(q, "LCSEQUENCIA") : 0;
        const QString movimento = Texto(q, "TIPO_MOVIMENTO_ESC").toUpper();
        const bool saida = conta && movimento == u"S" && !Texto(q, "CODIGO_CLIENTE").isEmpty();
        const bool entrada = conta && !saida && movimento == u"E";
        if (!saida && !entrada) {
            if (conta) {
                QString motivo = movimento == u"S"     ? QStringLiteral("saída sem cliente")
                                 : movimento.isEmpty() ? QStringLiteral("sem tipo de movimento")
                                                       : QStringLiteral("movimento \"%1\"").arg(movimento);
                if (anterior > 0)
                    motivo += QStringLiteral("; lançamento anterior %1 excluído").arg(anterior);
                naoImportadas.Acrescentar(QStringLiteral("Documento %1, série %2: %3")
                                              .arg(Texto(q, "NUMERO_DOCUMENTO"), Texto(q, "SERIE"), motivo));
            }
            ug::Log(kMarca, QStringLiteral("Não entrou nas condições para importar"));
            ug::Log(kMarca, QStringLiteral("Tipo movimento:"), movimento);
            ug::Log(kMarca, QStringLiteral("Cliente:"), Texto(q, "CODIGO_CLIENTE"));
            ug::Log(kMarca, QStringLiteral("Cancelada:"), Texto(q, "FMCANCELADO"));
            // Posted before and not any more: its pair goes, and so does the pointer.
            if (anterior > 0) {
                execucao.Documento([&] {
                    ApagarLinhaAnterior(anterior);
                    GravarPonteiro(q, 0);
                });
                linhaLimpa(chave);
            }
            if (!conta)
                naoImportadas.ForaDosRegistros(ChaveDoDocumento(q), Texto(q, "NUMERO_DOCUMENTO"), Texto(q, "SERIE"),
                                               situacao, anterior > 0 ? QStringList{QString::number(anterior)}
                                                                      : QStringList{});
            primeiroPar.emplace(chave, 0);
            continue;
        }
        ug::Log(kMarca, saida ? QStringLiteral("é uma Saída, não cancelada e com cliente válido")
                              : QStringLiteral("é uma entrada não cancelada"));
        const Contas c = EscolherContas(j, q, saida, porItem);
        // Both sides checked in the destination's chart before anything of the row is
        // touched: an entry's debit is the line's own account, 0 when the active chart lacks it.
        // A row that posts nothing (less than a cent) has no accounts to ask about.
        const Currency valor = q.fieldByName(QStringLiteral("VALOR_CONTABIL")).asCurrency();
        const bool valida = ug::Trunc2Casas(valor).isZero() || (NoPlano(c.credito, empresa) && NoPlano(c.debito, empresa));
        if (!valida) {
            const QString pergunta =
                QStringLiteral("No Documento nº \"%1\"").arg(Texto(q, "NUMERO_DOCUMENTO")) +
                (saida ? QStringLiteral(", o Cliente código \"%1\"-%2").arg(Texto(q, "CODIGO_CLIENTE"), Texto(q, "NOME"))
                       : QStringLiteral(", o Fornecedor código \"%1\"-%2").arg(Texto(q, "FCOD"), Texto(q, "FNOME"))) +
                QStringLiteral(" não possui conta contábil válida! Tem certeza de que deseja continuar?");
            if (ug::MostraPergunta(pergunta, {QStringLiteral("Não"), QStringLiteral("Sim")}, u"Não") == u"Sim") {
                const QString linha =
                    QStringLiteral("Documento %1, série %2: sem conta contábil válida (operação %3), não lançada; "
                                   "lançamento anterior da linha excluído")
                        .arg(Texto(q, "NUMERO_DOCUMENTO"), Texto(q, "SERIE"),
                             porItem ? Texto(q, "MEITCFOP") : Texto(q, "OPERACAO"));
                if (limpas.contains(chave))
                    naoImportadas.Acrescentar(linha);
                else if (Inteiro(q, "LCSEQUENCIA") > 0)
                    puladas[chave] << linha;
                continue;
            }
            ug::Log(kMarca, QStringLiteral("***FIM"));
            return;
        }
        QString historico = Texto(q, "FMHISTORICO");
        const QString modoHistorico = ug::dmGlobal->HistoricoLivroFiscal();
        if (historico.isEmpty() && (modoHistorico == u"S" || modoHistorico == u"C" || modoHistorico == u"T"))
            historico = frame::dmCtb->RetornaLFHistoricoContabil(Texto(q, "CODIGO"), Texto(q, "OPERACAO"),
                                                                 Texto(q, "EMITENTE"), Texto(q, "NUMERO_DOCUMENTO"));
        DadosPar par;
        par.contaDebito = c.debito;
        par.contaCredito = c.credito;
        par.lote = numeroLote;
        par.empresa = empresa;
        par.historicoDebito = par.historicoCredito = historico;
        par.documento = Texto(q, "NUMERO_DOCUMENTO");
        par.data = DiaDoPar(q, saida, porItem);
        par.valor = valor;
        par.origem = QStringLiteral("LF");
        par.creditoPrimeiro = entrada;
        const auto primeiro = primeiroPar.find(chave);
        par.grupoDe = primeiro == primeiroPar.end() ? 0 : primeiro->second;
        int postada = 0;
        execucao.Documento([&] {
            if (anterior > 0) {
                ug::Log(kMarca, QStringLiteral("já possui lançamento vai deletar e lançar novamente"));
                ApagarLinhaAnterior(anterior);
            }
            const SequenciasPar s = LancamentoContabil(par);
            const int p = entrada ? s.credito : s.debito;
            // The "P" row names its "C" row whatever the contra-link setting says.
            if (ug::dmGlobal->ContraPartidaSoNoCredito())
                ug::UpdateCampoValor(QStringLiteral("ACBM19LC"), QStringLiteral("LCCONTRAPARTIDASEQ"),
                                     entrada ? s.debito : s.credito,
                                     QStringLiteral("where LCSEQUENCIA = :s and PCCODIGO = :c and PACODIGO = :e"),
                                     {{QStringLiteral("s"), p},
                                      {QStringLiteral("c"), entrada ? c.credito : c.debito},
                                      {QStringLiteral("e"), empresa}});
            // The line points to its first pair; a value of 0 posts nothing and leaves it 0.
            if (par.grupoDe == 0)
                GravarPonteiro(q, p);
            postada = p;
        });
        if (par.grupoDe == 0)
            primeiroPar.insert_or_assign(chave, postada);
        if (anterior > 0)
            linhaLimpa(chave);
    }
    ug::GravaLog(ug::dmGlobal->IbUserName, QStringLiteral("Importou livro fiscal para contabilidade"),
                 QStringLiteral("Data: ") + inicio + QStringLiteral(" até ") + fim, QStringLiteral("ACBM19LC"));
    ug::dmGlobal->IBTransaction1().commitRetaining();
    if (j.ckExcetoItemSemCtaContab->isChecked() && !j.cdsContasSemVinculo.isEmpty()) {
        auto relatorio = j.frxContasSemVinculo();
        ug::ExibirRelatorioFR(*relatorio);
    }
    if (!naoImportadas.Vazia()) {
        const QStringList linhas = naoImportadas.Linhas([](const QStringList& pares) {
            return pares.size() == 1 ? QStringLiteral("Lançamento anterior %1 excluído.").arg(pares[0])
                                     : QStringLiteral("Lançamentos anteriores %1 excluídos.")
                                           .arg(pares.join(QStringLiteral(", ")));
        });
        ug::MostraAvisoExtenso(QStringLiteral("Linhas não importadas"),
                               QStringLiteral("Linhas do livro fiscal não importadas (%1):\n").arg(linhas.size()) +
                                   linhas.join(u'\n'),
                               false);
    }
    ug::Log(kMarca, QStringLiteral("***FIM"));
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!"), false);
}

}  // namespace ctb::monthly_routines
