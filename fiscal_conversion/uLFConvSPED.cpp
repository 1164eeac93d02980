/*
 * Builds and runs the queries that find registration gaps before a conversion, and turns the rows
 * into message text. Each SQL function returns a statement with the values it binds, and abrir
 * runs the pair; joins, restrictions and layout come from the helpers in the unnamed namespace.
 * Findings leave by two paths: the nature and municipality checks show their own list through
 * listarAoFim, while the required-field, CST and reduction checks hand text back for the caller's
 * list. VerificarRegrasSPED fixes the order. The loops over quMovimento move the caller's own
 * cursor.
 */
#include "uLFConvSPED.h"

#include "Field.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uPesquisaCtb.h"

#include <memory>

namespace ctb::fiscal_conversion {

namespace {

// Width in characters shared by the rule line and the padded titles, so both come out equally
// long.
constexpr int Largura = 114;
const QString Progresso = QStringLiteral("Verificando regras do SPED...");
const QString TituloLista = QStringLiteral("Validações SPED EFD");
// Adjustment and stock-count series never reach the book, so they are not checked.
const QString SeriesForaDoLivro = QStringLiteral("('AC', 'A', 'AE', 'F')");
// The items' invoice and operation. Where the invoice's date restricts, the
// invoices lead (by their date's index) and their items follow by key: the blank
// appended to the invoice's number keeps the engine from going the other way
// round, through every item of every month.
QString itensDaNota(bool pelaNota)
{
    // All five columns together tie an item to its invoice. OpIt is the operation of the item
    // itself, taken from MEITCFOP, and can differ from the invoice's OPERACAO_DOC. Both joins are
    // inner, so an item whose MEITCFOP is not in AFVC0901 yields no row.
    return QStringLiteral("join ACEM1401 Doc on Doc.DOCUMENTO%1 = It.DOCUMENTO and Doc.SERIE_DOC = It.SERIE and "
                          "Doc.COD_CLI = It.COD_CLI and Doc.OPERACAO_DOC = It.COD_OP and Doc.LOCAL_DOC = It.MELOCAL\n"
                          "join AFVC0901 OpIt on OpIt.COD_OP = It.MEITCFOP")
        .arg(pelaNota ? QStringLiteral(" || ''") : QString());
}

// Pads only: a text already longer than Largura comes back uncut.
QString preenchido(const QString& linha) { return linha.leftJustified(Largura, u' '); }

// The step is appended directly to the fixed text, so callers pass it with its own punctuation, as
// in "(4 - Redução ICMS)".
void progresso(const QString& etapa) { ug::PreparaSplashForm(1, Progresso + etapa, QStringLiteral("Incrementar")); }

void ocultarProgresso() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar")); }

// The window's lists, read before any statement: a list that is not quoted codes stops here.
struct Listas {
    // The lists are read in this declaration order, so when several are malformed the operations
    // are reported before the series, and the series before the CFOPs.
    QStringList operacoes, series, cfops;
    explicit Listas(const FiltroConversao& f)
        : operacoes(CodigosDaLista(f.Operacoes, LegendaOperacoes(f.ApenasOperacoes))),
          series(CodigosDaLista(f.Series, LegendaSeries())),
          cfops(CodigosDaLista(f.CFOPs, LegendaCFOPs(f.ApenasCFOPs)))
    {
    }
};

// The window's restrictions in their order: the period, branch and document on
// the columns a check names (the document matched as `modoDocumento` says), the
// exit date when asked, the operations and the series on the invoice.
struct Colunas {
    // Borrowed pointers, not copies: the callers pass string literals, which live as long as the
    // program.
    const char *data, *local, *documento, *modoDocumento;
    bool dataSaida;
};
frame::Condicoes restricoes(const FiltroConversao& f, const Listas& l, const Colunas& k)
{
    frame::Condicoes c;
    CondicaoFiltro(c, QLatin1String(k.data), f.DataInicial, f.DataFinal, db::FieldType::Date, QStringLiteral("F"));
    CondicaoFiltro(c, QLatin1String(k.local), f.Filial, {}, db::FieldType::String, QStringLiteral("I"));
    // Checks 1 and 5 pass "C" here and the others "I", so one document value in the window need
    // not select the same rows in every check.
    CondicaoFiltro(c, QLatin1String(k.documento), f.Documento, {}, db::FieldType::String,
                   QLatin1String(k.modoDocumento));
    // The municipality check passes false and so leaves the exit dates out.
    if (k.dataSaida)
        CondicaoFiltro(c, QStringLiteral("Doc.DATA_SAIDA"), DataOpcional(f.DataDocIni), DataOpcional(f.DataDocFim),
                       db::FieldType::Date, QStringLiteral("F"));
    // These two conditions name the alias Doc whatever columns k holds, so a statement that uses
    // this result must have ACEM1401 joined under that alias.
    CondicaoLista(c, QStringLiteral("Doc.OPERACAO_DOC"), l.operacoes, f.ApenasOperacoes);
    CondicaoLista(c, QStringLiteral("Doc.SERIE_DOC"), l.series, false);
    return c;
}

// Checks 3, 4 and 6 match the document by equality, and the kind on the item
// operation's type alone.
frame::Condicoes restricoesOperacoes(const FiltroConversao& f)
{
    // Building Listas also reads the CFOP list, so a malformed one stops these checks too,
    // although they do not restrict by it.
    frame::Condicoes c = restricoes(f, Listas(f), {"Doc.DATA", "Doc.LOCAL_DOC", "Doc.DOCUMENTO", "I", true});
    CondicaoMovimento(c, f.Tipo, QStringLiteral("OpIt.TIPO_OP"), false);
    return c;
}

// The items of the invoices that reach the book, with an item operation, whose
// operation (or product) meets `regra`.
ConsultaSPED consultaItens(const FiltroConversao& f, const QString& colunas, const QString& juncoes,
                           const QString& regra, const QString& ordem)
{
    // The rule is set in parentheses because the rules passed in contain "or"; without them the
    // later alternatives would escape the series and window conditions. The ordering must name
    // selected columns, since the statement is a "select distinct". With operation columns alone,
    // forty items of one operation come back as one row. The texts go in through a single arg
    // call, which does not look for placeholders inside the texts it has just inserted.
    const frame::Condicoes c = restricoesOperacoes(f);
    return {QStringLiteral("select distinct %1\nfrom ACEM14IT It\n%2%3\nwhere upper(Doc.SERIE_DOC) not in %4 and "
                           "coalesce(trim(It.MEITCFOP), '') <> ''\n and (%5)%6\norder by %7")
                .arg(colunas, itensDaNota(true), juncoes, SeriesForaDoLivro, regra, c.sql, ordem),
            c.params};
}

// Returns the query already open and on its first row, owned by the caller. An empty depuracao
// means the statement is not shown, even when SQL debugging is on.
std::unique_ptr<db::Query> abrir(const ConsultaSPED& consulta, const QString& depuracao = QString())
{
    auto q = ug::CriarIbQuery();
    q->setSql(consulta.sql);
    for (const auto& [nome, valor] : consulta.params)
        q->setParam(nome, valor);
    // Shown before the query opens, so the text with its values can be read even when the
    // statement then fails.
    if (!depuracao.isEmpty() && ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAviso(depuracao + u'\n' + ug::GetSQLtextComParametros(*q), false);
    q->open();
    return q;
}

QString coluna(const db::DataSet& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// Checks 1 and 5 keep a list of their own and show it at the end, stopping the
// run; after a failure what they found is shown without stopping, and the
// failure goes on to the driver.
void listarAoFim(const QString& marca, const std::function<void(QStringList&)>& verificar)
{
    // Declared outside the try block so that entries gathered before a failure are still there for
    // the handler to show.
    QStringList lista;
    auto mostrar = [&](bool parar) {
        // Without a finding this returns before hiding the progress window, which therefore stays
        // up for the next check.
        if (lista.join(QString()).trimmed().isEmpty())
            return;
        ocultarProgresso();
        ug::MostraAvisoExtenso(TituloLista, lista.join(u'\n'), parar, QStringLiteral("Confirmação"));
    };
    try {
        verificar(lista);
    } catch (...) {
        // Passing false matters here: a stopping message would take the place of the failure that
        // the next line sends on unchanged.
        mostrar(false);
        throw;
    }
    // Logged before the list is shown, because a stopping message would keep a later line from
    // being reached.
    ug::Log(marca, QStringLiteral("***FIM"));
    mostrar(true);
}

// The text of checks 3 and 4: the operations found under their title.
QString textoOperacoes(const ConsultaSPED& consulta, const QString& titulo, const QString& etapa, bool contar)
{
    progresso(etapa);
    const auto q = abrir(consulta);
    QStringList linhas;
    int encontradas = 0;
    // Each row adds two lines, a blank one and the operation's details, below four fixed lines.
    // Two operations therefore give 4 + 2 x 2 = 8 lines.
    for (; !q->eof(); q->next()) {
        // With contar the window shows a running count, so the second row displays the step
        // followed by "[2]".
        if (contar)
            progresso(QStringLiteral("%1 -  [%2]").arg(etapa).arg(++encontradas));
        linhas << QString()
               << QStringLiteral("-Cod. Operação: ") + coluna(*q, "COD_OP") + QStringLiteral("-CFOP: ") +
                      coluna(*q, "COD_NATUREZA") + QStringLiteral("-Descrição: ") + coluna(*q, "DESC_NATUREZA");
    }
    // The empty text is the signal for "nothing found": VerificarRegrasSPED tests for it before
    // adding to the run's list.
    if (linhas.isEmpty())
        return {};
    return (QStringList{LinhaRegra(), preenchido(titulo), QString(),
                        preenchido(QStringLiteral("Verifique as Operações para a Conversão Livro Fiscal:"))} +
            linhas)
        .join(u'\n');
}

// textoOperacoes reads these columns by name, so a column removed or renamed here must change
// there too.
const QString ColunasOperacao = QStringLiteral("OpIt.COD_OP, OpIt.COD_NATUREZA, OpIt.DESC_NATUREZA");

// The distinct item operations that meet `regra`.
ConsultaSPED consultaOperacoes(const FiltroConversao& f, const QString& regra)
{
    return consultaItens(f, ColunasOperacao, QString(), regra, QStringLiteral("OpIt.COD_OP"));
}

}  // namespace

QString LinhaRegra() { return QString(Largura, u'-'); }

ConsultaSPED SQLVerificarCadastroCFOP(const FiltroConversao& f)
{
    // Kept in a variable because it serves twice: for the common restrictions and for the CFOP
    // condition below.
    const Listas l(f);
    // Period, branch and document restrict the item's own columns here, which is why itensDaNota
    // gets false and the engine stays free to choose the join order. The statement has no
    // "distinct": a document with three items of an unregistered nature gives three rows, and so
    // three lines in the message.
    frame::Condicoes c = restricoes(f, l, {"It.DATA", "It.MELOCAL", "It.DOCUMENTO", "C", true});
    CondicaoLista(c, QStringLiteral("OpIt.COD_NATUREZA"), l.cfops, f.ApenasCFOPs);
    CondicaoMovimento(c, f.Tipo, QStringLiteral("OpIt.TIPO_OP"), true);
    return {QStringLiteral("select OpIt.COD_NATUREZA, It.DOCUMENTO\nfrom ACEM14IT It\n%1\n"
                           "where upper(It.SERIE) not in %2\n"
                           " and not exists (select 1 from ALFC2101 Nat where Nat.CODIGO_OPERACAO = "
                           "coalesce(OpIt.COD_NATUREZA, ''))\n"
                           " and coalesce(It.OBSERVACAO_PRODUTO, '') <> 'COLECAO FECHADA'%3\n"
                           "order by It.DOCUMENTO")
                .arg(itensDaNota(false), SeriesForaDoLivro, c.sql),
            c.params};
}

void LFMovLacoVerificarCadastroCFOP(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo)
{
    const QString marca = QStringLiteral("[TfmLFConversao.LFMovLacoVerificarCadastroCFOP]");
    // Shared by both modes, so a missing nature is worded the same in the list and in the single
    // message.
    auto falta = [](const QString& natureza, const QString& documento) {
        return QStringLiteral("Não foi possível encontrar natureza de operação %1 que consta no documento %2")
            .arg(natureza, documento);
    };
    ug::Log(marca, QStringLiteral("***INICIO"));
    if (modo == u"O") {
        ug::Log(marca, QStringLiteral("LFOPERACAOITEM=\"O\""));
        listarAoFim(marca, [&](QStringList& lista) {
            progresso(QStringLiteral("(1 - Operações/Transações)"));
            // Opened inside the callback, so a failure in the statement or while reading rows
            // passes through listarAoFim, which shows what was gathered until then.
            const auto q = abrir(SQLVerificarCadastroCFOP(filtro), QStringLiteral("Valida CFOPs Cadastradas"));
            for (; !q->eof(); q->next())
                lista << falta(coluna(*q, "COD_NATUREZA"), coluna(*q, "DOCUMENTO"));
        });
        return;
    }
    ug::Log(marca, QStringLiteral("ELSE"));
    {
        // Lives only in this block, so the controls are released when the loop ends and also when
        // an exception leaves it.
        db::ControlsDisabled parado(quMovimento);
        for (quMovimento.first(); !quMovimento.eof(); quMovimento.next()) {
            const QString natureza = coluna(quMovimento, "COD_NATUREZA");
            // Runs one count per document, with the nature bound as a value; a count of 0 means it
            // is not registered.
            if (frame::ContarRegistros(QStringLiteral("select count(*) from ALFC2101 where CODIGO_OPERACAO = :c"),
                                       {{QStringLiteral("c"), natureza}}) == 0)
                ug::MostraAviso(falta(natureza, coluna(quMovimento, "DOCUMENTO")), true);
        }
    }
    ug::Log(marca, QStringLiteral("***FIM"));
}

// Reads the current row and does not move the cursor; the loop belongs to the caller.
void ValidaCamposObrigatoriosSPED(const db::DataSet& q, QStringList& mensagens)
{
    const QString marca = QStringLiteral("[ValidaCamposObrigatoriosSPED]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    progresso(QStringLiteral("(2 - Campos Obrigatórios)"));
    try {
        // Built once and put before each failure, so every entry can be read alone: a document
        // without model and without key gives two entries with the same header.
        const QString cabecalho =
            QStringList{LinhaRegra(),
                        QStringLiteral("Documento: ") + coluna(q, "DOCUMENTO"),
                        QStringLiteral("Emitente: ") + coluna(q, "COD_CLI"),
                        QStringLiteral("Série: ") + coluna(q, "SERIE_DOC"),
                        QStringLiteral("Cod. Operação: ") + coluna(q, "OPERACAO_DOC"),
                        QStringLiteral("Local: ") + coluna(q, "LOCAL_DOC"),
                        LinhaRegra(),
                        QStringLiteral("Verifique os campos obrigatórios Conversão Livro Fiscal: "),
                        LinhaRegra()}
                .join(u'\n');
        QStringList falhas;
        if (coluna(q, "MEMODELO").trimmed().isEmpty())
            falhas << QStringLiteral("Campo Modelo não informado.");
        // The key is required only where SerieNFe accepts the series; other documents may leave it
        // blank.
        if (ug::SerieNFe(coluna(q, "SERIE_DOC")) && coluna(q, "MENFEIDNOTA").trimmed().isEmpty())
            falhas << QStringLiteral("Campo Chave NFe/CTe não informado.");
        // A blank freight type is accepted. Otherwise the trimmed value must be one of the four
        // listed, so " 2 " passes and "5" gives "Tipo de Frete: [5] Inválido.".
        const QString frete = coluna(q, "FRETE1_2").trimmed();
        if (!frete.isEmpty() && !QStringList({"1", "2", "3", "4"}).contains(frete))
            falhas << QStringLiteral("Tipo de Frete: [%1] Inválido.").arg(frete);
        for (const QString& falha : falhas)
            mensagens << cabecalho + u'\n' + falha;
    } catch (const std::exception& e) {
        // An abort must end the run, so it goes up instead of turning into an entry.
        if (ug::OperacaoAbortada(e))
            throw;
        ug::TratarExcecaoBanco(QStringLiteral("ValidaCamposObrigatoriosSPED"), e, QString());
        // Once recorded as an entry, the failure does not leave this method, and the caller's loop
        // can go on to the next document.
        mensagens << QStringLiteral("Falha ao Validar Campos Obrigatorios do SPED - ") + ug::TratarExcecao(e);
    }
    ug::Log(marca, QStringLiteral("***FIM"));
}

ConsultaSPED SQLValidacaoSPEDCSTs(const FiltroConversao& f)
{
    // One missing CST is enough: an operation with ICMS, IPI and COFINS filled and PIS null is
    // listed. The coalesce and trim make null and blanks count alike.
    return consultaOperacoes(f, QStringLiteral("coalesce(trim(OpIt.COD_TRIB), '') = '' or coalesce(trim(OpIt.OFCSTIPI), "
                                               "'') = '' or coalesce(trim(OpIt.OFCSTPIS), '') = '' or "
                                               "coalesce(trim(OpIt.OFCSTCOFINS), '') = ''"));
}

// No reduction under a CST that has one ("20", "70"), or one under a CST that has
// none (all but those and "90").
ConsultaSPED SQLValidacaoSPEDReducaoICMS(const FiltroConversao& f)
{
    // A null percentage counts as 0. CST "20" with 0 meets the first half, CST "00" with 33 the
    // second, and "90" with 33 neither. The coalesce in the second half keeps a null CST with a
    // reduction in the result, since null compared by "not in" is not true.
    return consultaOperacoes(f, QStringLiteral("(coalesce(OpIt.PERC_CALC, 0) = 0 and trim(OpIt.COD_TRIB) in ('20', "
                                               "'70')) or (coalesce(OpIt.PERC_CALC, 0) > 0 and "
                                               "coalesce(trim(OpIt.COD_TRIB), '') not in ('20', '70', '90'))"));
}

ConsultaSPED SQLValidacaoAPURACOES(const FiltroConversao& f)
{
    // One list for both taxes: arg replaces both occurrences of %1 in the rule below.
    const QString devidos = QStringLiteral("('01', '02', '03', '04', '50', '51', '52', '53', '54', '55', '56', '60', "
                                           "'61', '62', '63', '64', '65', '66')");
    // Both calculation fields must lack "D" and "S", while one CST in the list is enough. With PIS
    // CST "01" and both fields null the row is listed; with COFINS set to "S" it is not. Product
    // and document are selected too, so rows are distinct per document, operation and product.
    return consultaItens(
        f, ColunasOperacao + QStringLiteral(", It.CODIGOPRODUTO, It.DOCUMENTO"),
        QStringLiteral("\njoin ACEC1101 Pr on Pr.CODIGO = It.CODIGOPRODUTO"),
        QStringLiteral("Pr.COM_FAB_S_FS = '7' and coalesce(OpIt.OFCALCPIS, '') not in ('D', 'S') and "
                       "coalesce(OpIt.OFCALCCOFINS, '') not in ('D', 'S') and (trim(OpIt.OFCSTPIS) in %1 or "
                       "trim(OpIt.OFCSTCOFINS) in %1)")
            .arg(devidos),
        QStringLiteral("It.DOCUMENTO, OpIt.COD_OP, It.CODIGOPRODUTO"));
}

QString RetornaValidacaoSPEDCSTs(const FiltroConversao& filtro)
{
    const QString marca = QStringLiteral("[RetornaValidacaoSPEDCSTs]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    // The progress window is left up afterwards, unlike in the reduction check, which hides it.
    const QString texto =
        textoOperacoes(SQLValidacaoSPEDCSTs(filtro),
                       QStringLiteral("Cadastro de Operações - Preenchimento CST (ICMS, IPI, PIS e COFINS)."),
                       QStringLiteral("(3 - CST ICMS, IPI, PIS e COFINS)"), true);
    ug::Log(marca, QStringLiteral("***FIM"));
    return texto;
}

QString RetornaValidacaoSPEDReducaoICMS(const FiltroConversao& filtro)
{
    const QString marca = QStringLiteral("[RetornaValidacaoSPEDReducaoICMS]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    const QString texto = textoOperacoes(SQLValidacaoSPEDReducaoICMS(filtro),
                                         QStringLiteral("Cadastro de Operações - Redução Base ICMS."),
                                         QStringLiteral("(4 - Redução ICMS)"), false);
    ocultarProgresso();
    ug::Log(marca, QStringLiteral("***FIM"));
    return texto;
}

ConsultaSPED SQLVerificarCadastroCidadesIBGE(const FiltroConversao& f)
{
    // The city and state codes are required only when the country code is 1058: there a city code
    // of 0 lists the supplier, while under another non-zero country code it does not. The left
    // join keeps suppliers whose municipality is not registered; their country counts as 0, which
    // the last alternative catches.
    frame::Condicoes c = restricoes(f, Listas(f), {"Doc.DATA", "Doc.LOCAL_DOC", "Doc.DOCUMENTO", "C", false});
    // The kind is fixed to entries whatever the window says, and is read from the invoice's
    // operation because no items are joined.
    CondicaoMovimento(c, Movimento::Entrada, QStringLiteral("Op.TIPO_OP"), false);
    // A code the register leaves null counts as 0; a supplier whose municipality
    // is not in the register has none of the codes.
    return {QStringLiteral("select Doc.COD_CLI, Doc.DOCUMENTO\nfrom ACEM1401 Doc\n"
                           "join AFVC0901 Op on Op.COD_OP = Doc.OPERACAO_DOC\n"
                           "join AUGC0501 Forn on Forn.FCOD = Doc.COD_CLI\n"
                           "left join AUGC1601 Cid on Cid.CODIGO = Forn.RCCODIGO\n"
                           "where upper(Doc.SERIE_DOC) not in %1\n"
                           " and (coalesce(trim(Forn.RCCODIGO), '') = ''\n"
                           "  or ((coalesce(Cid.CODIGO_IBGE, 0) = 0 or coalesce(Cid.CODIGO_IBGE_UF, 0) = 0) and "
                           "coalesce(Cid.CODIGO_IBGE_PAIS, 0) = 1058)\n"
                           "  or coalesce(Cid.CODIGO_IBGE_PAIS, 0) = 0)%2\n"
                           "order by Doc.DOCUMENTO, Doc.COD_CLI")
                .arg(SeriesForaDoLivro, c.sql),
            c.params};
}

void LFMovLacoVerificarCadastroCidadesIBGE(const FiltroConversao& filtro)
{
    // The statement does not look at the window's kind, so this test is what keeps the check out
    // of runs for other kinds.
    if (filtro.Tipo != Movimento::Entrada && filtro.Tipo != Movimento::Todos)
        return;
    const QString marca = QStringLiteral("[LFMovLacoVerificarCadastroCidadesIBGE]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    ug::Log(marca, QStringLiteral("LFOPERACAOITEM=\"O\""));
    listarAoFim(marca, [&](QStringList& lista) {
        progresso(QStringLiteral("(5 - Municípios dos Emitentes)"));
        const auto q =
            abrir(SQLVerificarCadastroCidadesIBGE(filtro), QStringLiteral("Valida Município dos Emitente - Entradas"));
        for (; !q->eof(); q->next())
            lista << QStringLiteral("Verifique o Município do Fornecedor  %1 que consta no documento de entrada %2.")
                         .arg(coluna(*q, "COD_CLI"), coluna(*q, "DOCUMENTO"));
    });
}

QString RetornaValidacaoAPURACOES(const FiltroConversao& filtro)
{
    const QString marca = QStringLiteral("[RetornaValidacaoAPURACOES]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    progresso(QStringLiteral("(5 - Apurações)"));
    QStringList linhas;
    {
        // The block closes the query before the window is hidden and the text is put together.
        const auto q = abrir(SQLValidacaoAPURACOES(filtro));
        for (; !q->eof(); q->next())
            linhas << QStringLiteral("-Documento: ") + coluna(*q, "DOCUMENTO")
                   << QStringLiteral("-Cod. Operação: ") + coluna(*q, "COD_OP")
                   << QStringLiteral("-CFOP: ") + coluna(*q, "COD_NATUREZA")
                   << QStringLiteral("-Descrição: ") + coluna(*q, "DESC_NATUREZA")
                   << QStringLiteral("-Cód.Produto: ") + coluna(*q, "CODIGOPRODUTO");
    }
    // Comes before the test for an empty result, so the window goes away in both cases.
    ocultarProgresso();
    ug::Log(marca, QStringLiteral("***FIM"));
    if (linhas.isEmpty())
        return {};
    // The rows follow one another, each closed by its line break.
    return (QStringList{LinhaRegra(),
                        QStringLiteral("Enquadramento de PIS e COFINS - Para Documentos com Produtos de Origem 7 "
                                       "(serviços) a operação/transação correspondente deve possuir enquadramento "
                                       "PIS/COFINS. "),
                        QString(), preenchido(QStringLiteral("Verifique os Documentos para a Conversão Livro Fiscal:"))} +
            linhas)
               .join(u'\n') +
           u'\n';
}

void VerificarRegrasSPED(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo,
                         QStringList& mensagens)
{
    LFMovLacoVerificarCadastroCFOP(quMovimento, filtro, modo);
    if (modo != u"O")
        return;
    // Starts again from the first document and leaves the cursor past the last one, so the
    // selection must be repositioned before a document is converted.
    for (quMovimento.first(); !quMovimento.eof(); quMovimento.next())
        ValidaCamposObrigatoriosSPED(quMovimento, mensagens);
    // A braced list is evaluated from left to right, so the CST check runs before the reduction
    // check. Both finish before either text is added.
    for (const QString& texto : {RetornaValidacaoSPEDCSTs(filtro), RetornaValidacaoSPEDReducaoICMS(filtro)})
        if (!texto.isEmpty())
            mensagens << texto;
    LFMovLacoVerificarCadastroCidadesIBGE(filtro);
}

}  // namespace ctb::fiscal_conversion
