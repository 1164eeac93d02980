#include "uLFLinhasDaNota.h"

#include "uLFConvClassica.h"

#include "PtBr.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uMensagens.h"
#include "uLog.h"

#include <algorithm>

namespace ctb::fiscal_conversion {

namespace {

// An invoice of the key: its series, and the line series a conversion books it under.
struct NotaDaChave {
    QString serie;
    SerieLivro livro;
};

// Every invoice of the number, emitter, operation and branch of `chave`.
std::vector<NotaDaChave> notasDaChave(const ChaveNota& chave)
{
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select SERIE_DOC, MEMODELO, MENFESERIE from ACEM1401 where DOCUMENTO = :documento "
                                   "and COD_CLI = :emitente and OPERACAO_DOC = :operacao and LOCAL_DOC = :local"));
    s.setParams({{QStringLiteral("documento"), chave.documento},
                 {QStringLiteral("emitente"), chave.emitente},
                 {QStringLiteral("operacao"), chave.operacao},
                 {QStringLiteral("local"), chave.local}});
    s.execute();
    std::vector<NotaDaChave> notas;
    while (s.fetch()) {
        const LinhaValores n{{QStringLiteral("SERIE_DOC"), s.value(0)},
                             {QStringLiteral("MEMODELO"), s.value(1)},
                             {QStringLiteral("MENFESERIE"), s.value(2)}};
        notas.push_back({n.texto(QStringLiteral("SERIE_DOC")), SerieDoLivro(n)});
    }
    return notas;
}

// A line of `serie` (and NF-e series `serieNFe`) stands for the invoice: under
// its own series, or under its book series, where a "01" line keeps no NF-e
// series or the invoice's.
bool daNota(const NotaDaChave& n, const QString& serie, const QString& serieNFe)
{
    if (serie == n.serie)
        return true;
    return serie == n.livro.serie && (!n.livro.serieNFe || serieNFe.isEmpty() || serieNFe == *n.livro.serieNFe);
}

QString nomeNota(const ChaveNota& c, const QString& serie)
{
    return QStringLiteral("%1 série %2").arg(c.documento, serie);
}

// The fiscal books' module in the period lock.
const QString ModuloLivros = QStringLiteral("LF");

// A line the run may not replace: in a period locked for the fiscal books, or a
// typed one dated outside the period converted. The invoice's own earlier
// conversion is replaced wherever it lies: the classic mode books an exit on the
// day it leaves, which another month's selection never picks. Outside the
// period, which the run's own lock check does not cover, the line's day is
// checked as the book-entry window checks it, whatever the switch.
bool foraDoPeriodo(const QDate& data, bool convertida, const PeriodoConvertido& p)
{
    const bool noPeriodo = !(p.de.isValid() && data < p.de) && !(p.ate.isValid() && data > p.ate);
    if ((ug::dmGlobal->BloqueioPeriodo() || !noPeriodo) && ug::PeriodoBloqueado(data, ModuloLivros))
        return true;
    return !noPeriodo && !convertida;
}

}  // namespace

LinhaValores NotaDoConhecimento(const LinhaConversao& cte)
{
    // The conversion books the CT-e under its sender, its series or the book's for model 57.
    return {{QStringLiteral("DOCUMENTO"), cte.valor(QStringLiteral("TCNUMERO"))},
            {QStringLiteral("COD_CLI"), cte.valor(QStringLiteral("CLCODIGOREMETENTE"))},
            {QStringLiteral("SERIE_DOC"), cte.valor(QStringLiteral("TCSERIE"))},
            {QStringLiteral("OPERACAO_DOC"), cte.valor(QStringLiteral("OFCODIGO"))},
            {QStringLiteral("LOCAL_DOC"), cte.valor(QStringLiteral("TCFILIAL"))},
            {QStringLiteral("MEMODELO"), cte.valor(QStringLiteral("TCMODELO"))}};
}

LinhasDaNota LinhasDaNotaNoLivro(const LinhaConversao& nota, const PeriodoConvertido& periodo)
{
    const ChaveNota chave = ChaveDaNota(nota);
    const SerieLivro livro = SerieDoLivro(nota);
    const NotaDaChave propria{chave.serie, livro};
    std::vector<NotaDaChave> outras;
    for (const NotaDaChave& n : notasDaChave(chave))
        if (n.serie != chave.serie)
            outras.push_back(n);

    // The key's lines without a book document, and whether items point to them:
    // this invoice's, or any.
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral(
                        "select L.CODIGO, L.SERIE, coalesce(trim(L.FMNFESERIE), ''), L.NUMERO_DOCUMENTO, L.DATA_DOC_FIS,\n"
                        "  L.FMCODSITUACAO,\n"
                        "  (select count(*) from ACEM14IT I where I.FMCODIGO = L.CODIGO and I.DOCUMENTO = :documento\n"
                        "    and I.SERIE = :serie and I.COD_CLI = :emitente and I.COD_OP = :operacao and I.MELOCAL = :local),\n"
                        "  (select count(*) from ACEM14IT I where I.FMCODIGO = L.CODIGO),\n"
                        // The date the registers place it by: an exit's document date, else its movement's.
                        "  case when L.TIPO_MOVIMENTO_ESC = 'S' then L.DATA_DOC_FIS else L.DATA_MOV_ENT end,\n"
                        "  coalesce(trim(L.CRCODIGO), '')\n"
                        "from ALFM2001 L\n"
                        "where L.IAUX2 = :empresa and L.NUMERO_DOCUMENTO = :documento\n"
                        "  and L.EMITENTE = :emitente and L.OPERACAO = :operacao and L.FILIAL = :local\n"
                        "  and (L.SERIE = :serie or L.SERIE = :serie_livro)\n"
                        "  and not exists (select 1 from ALFM20NF D where D.FMNFCODIGO = L.FMNFCODIGO)\n"
                        "order by L.CODIGO"));
    s.setParams({{QStringLiteral("documento"), chave.documento},
                 {QStringLiteral("serie"), chave.serie},
                 {QStringLiteral("emitente"), chave.emitente},
                 {QStringLiteral("operacao"), chave.operacao},
                 {QStringLiteral("local"), chave.local},
                 {QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                 {QStringLiteral("serie_livro"), livro.serie}});
    s.execute();
    LinhasDaNota out;
    while (s.fetch()) {
        const QString serie = s.value(1).asString().trimmed(), serieNFe = s.value(2).asString();
        if (!daNota(propria, serie, serieNFe))
            continue;
        const qint64 itensDaNota = s.value(6).asInt(), itens = s.value(7).asInt();
        // Another invoice's items point to it: that invoice's conversion.
        if (itensDaNota == 0 && itens > 0)
            continue;
        LinhaDaNota l;
        l.codigo = int(s.value(0).asInt());
        l.nome = QStringLiteral("%1 série %2 de %3 (lançamento %4)")
                     .arg(s.value(3).asString().trimmed(), serie,
                          ptbr::formatDate(s.value(4).asDate(), QStringLiteral("dd/MM/yyyy")))
                     .arg(l.codigo);
        // The conversions give their lines the invoice's situation; a typed line has none.
        const bool convertida = !s.value(5).isNull();
        l.digitada = itensDaNota == 0 && !convertida;
        l.titulos = s.value(9).asString();
        if (foraDoPeriodo(s.value(8).asDate(), convertida, periodo)) {
            out.fora.push_back(l);
            continue;
        }
        QStringList tambem;
        if (itensDaNota == 0)
            for (const NotaDaChave& n : outras)
                if (daNota(n, serie, serieNFe))
                    tambem << nomeNota(chave, n.serie);
        if (tambem.isEmpty()) {
            out.daNota.push_back(l);
        } else {
            out.incertas.push_back(l);
            for (const QString& t : tambem)
                if (!out.outrasNotas.contains(t))
                    out.outrasNotas << t;
        }
    }
    return out;
}

QString SubstituirLinhasDaNota(const LinhaConversao& nota, const std::set<int>& manter)
{
    const ChaveNota chave = ChaveDaNota(nota);
    QString titulos;
    for (const LinhaDaNota& l : LinhasDaNotaNoLivro(nota).daNota) {
        const bool editada = manter.count(l.codigo) > 0;
        // Edited in place, a line of the invoice's own conversion stays what it was.
        if (editada && !l.digitada)
            continue;
        if (!editada)
            ug::dmGlobal->Database1.execute(QStringLiteral("delete from ALFM2001 where CODIGO = :c"),
                                            {{QStringLiteral("c"), l.codigo}});
        if (titulos.isEmpty())
            titulos = l.titulos;
        // Said as it happens: a typed line the classic mode edits in place is rewritten, not deleted.
        ug::GravaLog(ug::dmGlobal->IbUserName,
                     editada ? QStringLiteral("Alterou registro atual dos livros fiscais")
                             : QStringLiteral("Excluiu registro atual dos livros fiscais"),
                     (editada ? QStringLiteral("Registro: %1, regravado pela conversão do documento %2")
                              : QStringLiteral("Registro: %1, substituído pela conversão do documento %2"))
                         .arg(l.codigo)
                         .arg(nomeNota(chave, chave.serie)),
                     QStringLiteral("ALFM2001"));
    }
    return titulos;
}

void VincularTitulos(const LinhaConversao& nota, const QString& titulos)
{
    if (titulos.isEmpty())
        return;
    const ChaveNota chave = ChaveDaNota(nota);
    ug::dmGlobal->Database1.execute(
        QStringLiteral("update ALFM2001 set CRCODIGO = :cr where IAUX2 = :empresa and NUMERO_DOCUMENTO = :documento "
                       "and EMITENTE = :emitente and OPERACAO = :operacao and FILIAL = :local and (SERIE = :serie or "
                       "SERIE = :serie_livro) and coalesce(trim(CRCODIGO), '') = ''"),
        {{QStringLiteral("cr"), titulos},
         {QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
         {QStringLiteral("documento"), chave.documento},
         {QStringLiteral("emitente"), chave.emitente},
         {QStringLiteral("operacao"), chave.operacao},
         {QStringLiteral("local"), chave.local},
         {QStringLiteral("serie"), chave.serie},
         {QStringLiteral("serie_livro"), SerieDoLivro(nota).serie}});
}

bool LinhasSubstituidas::antes(const LinhaConversao& nota)
{
    const LinhasDaNota linhas = LinhasDaNotaNoLivro(nota, m_periodo);
    m_digitadas.clear();
    const ChaveNota chave = ChaveDaNota(nota);
    if (!linhas.fora.empty()) {
        QStringList nomes;
        for (const LinhaDaNota& l : linhas.fora)
            nomes << l.nome;
        m_foraDoPeriodo << QStringLiteral("nota %1: %2").arg(nomeNota(chave, chave.serie),
                                                              nomes.join(QStringLiteral(", ")));
        return false;
    }
    if (!linhas.incertas.empty()) {
        QStringList nomes;
        for (const LinhaDaNota& l : linhas.incertas)
            nomes << l.nome;
        m_recusadas << QStringLiteral("nota %1: %2, que pode(m) ser também da(s) nota(s) %3")
                           .arg(nomeNota(chave, chave.serie), nomes.join(QStringLiteral(", ")),
                                linhas.outrasNotas.join(QStringLiteral(", ")));
        return false;
    }
    std::copy_if(linhas.daNota.begin(), linhas.daNota.end(), std::back_inserter(m_digitadas),
                 [](const LinhaDaNota& l) { return l.digitada; });
    return true;
}

void LinhasSubstituidas::depois()
{
    db::Statement s(ug::dmGlobal->Database1, QStringLiteral("select FMCODSITUACAO from ALFM2001 where CODIGO = :c"));
    for (const LinhaDaNota& l : m_digitadas) {
        s.setParam(QStringLiteral("c"), l.codigo);
        s.execute();
        // Gone, or edited in place by the classic mode, which gives it the invoice's situation.
        if (!s.fetch() || !s.value(0).isNull())
            m_substituidas << l.nome;
        s.close();
    }
    m_digitadas.clear();
}

QString LinhasSubstituidas::texto() const
{
    QStringList partes;
    if (!m_substituidas.isEmpty())
        partes << QStringLiteral("Lançamento(s) digitado(s) no livro fiscal substituído(s) pelo documento convertido: "
                                 "%1.")
                      .arg(m_substituidas.join(QStringLiteral("; ")));
    if (!m_foraDoPeriodo.isEmpty())
        partes << QStringLiteral("Documento(s) não convertido(s), por haver no livro fiscal lançamento(s) do mesmo "
                                 "documento fora do período convertido ou em período bloqueado, que a conversão não "
                                 "substitui: %1. Converta o documento no período do lançamento, ou exclua o lançamento "
                                 "e converta o documento de novo.")
                      .arg(m_foraDoPeriodo.join(QStringLiteral("; ")));
    if (!m_recusadas.isEmpty())
        partes << QStringLiteral("Documento(s) não convertido(s), por haver no livro fiscal lançamento(s) do mesmo "
                                 "número, emitente, operação e filial de mais de uma nota: %1. Informe no lançamento "
                                 "a série da NF-e (campo \"NF-e\" de \"Lançamentos do Livro Fiscal\") ou exclua-o, e "
                                 "converta o documento de novo.")
                      .arg(m_recusadas.join(QStringLiteral("; ")));
    return partes.join(u'\r');
}

void LinhasSubstituidas::dizer() const
{
    if (const QString t = texto(); !t.isEmpty())
        ug::MostraAviso(t, false);
}

}  // namespace ctb::fiscal_conversion
