/*
 * Fills a test database with the records behind fiscal documents, and checks the fiscal book
 * written for one of them. The fixture's methods share one connection; nota and conhecimento first
 * create the operation they name if it is missing, and nota does the same for its partner and
 * products. For the book, documentoLivro returns the code that items and lines then carry as their
 * document. Most methods end by passing the caller's extra columns to colunas, which lets a test
 * override what was just written. VerificaLivroFiscal stands apart and only reads.
 */
#include "FiscalFixture.h"

#include "Statement.h"

#include <functional>

namespace ctb::test {

namespace {
// An absent value is stored as NULL, not as zero.
db::Value opcional(const std::optional<Currency>& v) { return v ? db::Value(*v) : db::Value(); }
// Empty text is stored as NULL, so a field a test leaves unset reads as absent.
db::Value texto(const QString& s) { return s.isEmpty() ? db::Value() : db::Value(s); }
// A valid date is stored as midnight of that day, an invalid one as NULL.
db::Value data(const QDate& d) { return d.isValid() ? db::Value(QDateTime(d, QTime(0, 0))) : db::Value(); }
// Goes through the overload above, so an optional that holds an invalid date also ends as NULL.
db::Value data(const std::optional<QDate>& d) { return d ? data(*d) : db::Value(); }
}  // namespace

// Updates the row or rows picked by chave with the given column values. Table, column names and
// condition become part of the SQL text, and only the values are bound. The names c0, c1 and so on
// are used for the values, so a key parameter must not have such a name; the callers use names
// that begin with k.
void FiscalFixture::colunas(const QString& tabela, const Colunas& colunas, const QString& chave,
                            const db::Params& valoresChave)
{
    // Without columns the statement would have an empty set list, which is not valid SQL.
    if (colunas.empty())
        return;
    QStringList sets;
    db::Params p = valoresChave;
    for (const auto& [coluna, valor] : colunas) {
        // The size is read before the append here and after it, less one, on the next line, so
        // both give the same number: columns A and B make "A = :c0, B = :c1".
        sets << QStringLiteral("%1 = :c%2").arg(coluna).arg(sets.size());
        p.emplace_back(QStringLiteral("c%1").arg(sets.size() - 1), valor);
    }
    m_c.execute(QStringLiteral("update %1 set %2 where %3").arg(tabela, sets.join(QStringLiteral(", ")), chave), p);
}

bool FiscalFixture::existe(const QString& tabela, const QString& coluna, const QString& codigo)
{
    return m_c.scalar(QStringLiteral("select count(*) from %1 where %2 = :c").arg(tabela, coluna), {{"c", codigo}})
               .asInt() > 0;
}

// Adds the code only when it is missing. A row already there keeps its direction and rate,
// whatever entradaSaida says now.
void FiscalFixture::cfop(const QString& codigo, const QString& entradaSaida)
{
    if (!existe("ALFC2101", "CODIGO_OPERACAO", codigo))
        m_c.execute("insert into ALFC2101 (CODIGO_OPERACAO, ENTRADA_SAIDA, DESCRICAO, ICMS) values (:c, :es, :d, 17)",
                    {{"c", codigo}, {"es", entradaSaida}, {"d", "CFOP " + codigo}});
}

// Writes the operation, or overwrites the listed columns if the code exists, after making sure of
// the CFOP row it names. The rates 17, 1.65 and 7.6 are fixed here; a test that needs others gives
// them in colunas, which is applied last.
void FiscalFixture::operacao(const Operacao& o)
{
    // The CFOP has a leading digit before its group: "01102" gives "1" and counts as inbound,
    // "05102" gives "5" and counts as outbound. A code shorter than two characters has no group
    // and falls to outbound.
    const QString grupo = o.cfop.size() > 1 ? o.cfop.mid(1, 1) : QString();
    cfop(o.cfop, grupo == u"1" || grupo == u"2" || grupo == u"3" ? "e" : "s");
    m_c.execute("update or insert into AFVC0901 (COD_OP, COD_NATUREZA, DESC_OP_NF, DESC_NATUREZA, TIPO_OP, SERVICO, "
                "OFCALCPIS, OFCALCCOFINS, CTA_CONTABIL, ICMS, OFPIS, OFCOFINS) "
                "values (:c, :n, :d, :d, :t, :s, :p, :f, :cta, 17, 1.65, 7.6) matching (COD_OP)",
                {{"c", o.codigo},
                 {"n", o.cfop},
                 {"d", "Operação " + o.codigo},
                 {"t", o.tipo},
                 {"s", o.servico},
                 {"p", o.calcPis},
                 {"f", o.calcCofins},
                 {"cta", o.contaContabil}});
    colunas("AFVC0901", o.colunas, "COD_OP = :k", {{"k", o.codigo}});
}

void FiscalFixture::produto(const Produto& p)
{
    m_c.execute("update or insert into ACEC1101 (CODIGO, DESCRICAO, COM_FAB_S_FS, PRORIGEMFISCAL, UNIDADE_MEDIDA) "
                "values (:c, :d, :t, '0', :u) matching (CODIGO)",
                {{"c", p.codigo}, {"d", "Produto " + p.codigo}, {"t", p.tipo}, {"u", p.unidade}});
    // With neither rate given, the columns are left alone, so an existing product keeps its rates.
    // With just one given, the other is set to NULL: an icms of 12 and no ipi stores 12 and NULL.
    if (p.icms || p.ipi)
        m_c.execute("update ACEC1101 set PERCENTUAL_ICMS = :i, AIQ_IPI = :p where CODIGO = :c",
                    {{"c", p.codigo},
                     {"i", p.icms ? db::Value(*p.icms) : db::Value()},
                     {"p", p.ipi ? db::Value(*p.ipi) : db::Value()}});
    colunas("ACEC1101", p.colunas, "CODIGO = :k", {{"k", p.codigo}});
}

// Writes the customer, replacing the listed columns when the code exists. The city's name is
// looked up from the municipality code and becomes NULL if that code is not in AUGC1601. An empty
// name is replaced by "Cliente " and the code.
void FiscalFixture::cliente(const Parceiro& p)
{
    m_c.execute("update or insert into AUGC0301 (CODIGO_CLIENTE, NOME, ESTADO, CIDADE, CGC_CNPJ, CLIE) values (:c, :n, "
                ":uf, (select NOME from AUGC1601 where CODIGO = :m), :cnpj, :ie) matching (CODIGO_CLIENTE)",
                {{"c", p.codigo}, {"n", p.nome.isEmpty() ? "Cliente " + p.codigo : p.nome}, {"uf", p.uf},
                 {"m", p.municipio}, {"cnpj", texto(p.cnpj)}, {"ie", texto(p.ie)}});
}

// Same pattern as cliente on the supplier table, but the municipality code is stored too, in
// RCCODIGO, beside the city name looked up from it.
void FiscalFixture::fornecedor(const Parceiro& p)
{
    m_c.execute("update or insert into AUGC0501 (FCOD, FNOME, FUF, FCIDADE, RCCODIGO, FCNPJ_CIC, FIE) values (:c, :n, "
                ":uf, (select NOME from AUGC1601 where CODIGO = :m), :m, :cnpj, :ie) matching (FCOD)",
                {{"c", p.codigo}, {"n", p.nome.isEmpty() ? "Fornecedor " + p.codigo : p.nome}, {"uf", p.uf},
                 {"m", p.municipio}, {"cnpj", texto(p.cnpj)}, {"ie", texto(p.ie)}});
}

// Matching on CODIGO means a second call with the same code rewrites the table's terms instead of
// adding a row.
void FiscalFixture::tabela(const TabelaPagamento& t)
{
    m_c.execute("update or insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DIA__INICIAL) values (:c, :d, :q, "
                ":i) matching (CODIGO)",
                {{"c", t.codigo}, {"d", "Tabela " + t.codigo}, {"q", t.parcelas}, {"i", t.diaInicial}});
}

// Sets AUX1 on every book line whose document exists, for all documents at once: "ISS" when the
// report's name ends in ISSQN, "IMP" for the others. It overwrites the tipo given to linhaLivro,
// so it has to run after the lines are inserted; lines added later keep their own value.
void FiscalFixture::linhasLidasPor(const QString& relatorio)
{
    m_c.execute("update ALFM2001 alf set AUX1 = :t "
                "where exists (select 1 from ALFM20NF nf where nf.FMNFCODIGO = alf.FMNFCODIGO)",
                {{"t", relatorio.endsWith("ISSQN") ? "ISS" : "IMP"}});
}

// Writes a whole invoice: the records it refers to, then the header, the items one by one, and
// last the header fields that are set by update. Rows are found again by document, partner,
// series, operation and place, the five values repeated in each where clause. The totals come from
// n.total and are not summed from the items.
void FiscalFixture::nota(const Nota& n)
{
    const bool entrada = n.entradaSaida == u"E";
    // Creates the operation only if its code is unknown, with a CFOP and type that suit the
    // invoice's direction: 01102 and type 5 for an entry, 05102 and type 1 for an exit. An
    // operation a test defined earlier is left as it is.
    auto garantirOperacao = [&](const QString& codigo) {
        if (existe("AFVC0901", "COD_OP", codigo))
            return;
        Operacao o;
        o.codigo = codigo;
        o.cfop = entrada ? "01102" : "05102";
        o.tipo = entrada ? "5" : "1";
        operacao(o);
    };
    garantirOperacao(n.operacao);
    // n.cliente holds the partner's code in both directions: an entry looks for it among the
    // suppliers, an exit among the customers. Only the code is set on a partner created here, so
    // its name becomes the default made from that code.
    Parceiro parceiro;
    parceiro.codigo = n.cliente;
    if (entrada && !existe("AUGC0501", "FCOD", n.cliente))
        fornecedor(parceiro);
    if (!entrada && !existe("AUGC0301", "CODIGO_CLIENTE", n.cliente))
        cliente(parceiro);
    m_c.execute("insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA, DATA_SAIDA, "
                "ENTRADA_SAIDA, OPERACAOP, TAB_VENC, FRETE1_2, FRETE, MEFRETEINCLUSO, MECAIXA, TOTAL_DOC, "
                "TOTAL_PRODUTOS) values (:d, :c, :s, :o, :l, :dt, :ds, :es, :op, :tv, :f12, :f, :fi, :cx, :t, :t)",
                {{"d", n.documento},
                 {"c", n.cliente},
                 {"s", n.serie},
                 {"o", n.operacao},
                 {"l", n.local},
                 {"dt", n.data},
                 {"ds", n.dataSaida},
                 {"es", n.entradaSaida},
                 {"op", texto(n.operacaoP)},
                 {"tv", texto(n.tabVenc)},
                 {"f12", texto(n.frete12)},
                 {"f", n.frete},
                 {"fi", texto(n.freteIncluso)},
                 {"cx", n.caixa ? db::Value(*n.caixa) : db::Value()},
                 {"t", n.total}});
    // Numbers the items from 1 in the order given; the number completes the item's key in the
    // updates that follow.
    int sequencia = 0;
    for (const ItemNota& i : n.itens) {
        // An item may have an operation of its own. It goes to MEITCFOP only, while COD_OP keeps
        // the header's operation, because that column is part of the key that ties the item to its
        // invoice.
        const QString op = i.operacao.isEmpty() ? n.operacao : i.operacao;
        garantirOperacao(op);
        // An item without a product code is allowed: no product is created and CODIGOPRODUTO is
        // stored as NULL.
        if (!i.produto.isEmpty() && !existe("ACEC1101", "CODIGO", i.produto)) {
            Produto p;
            p.codigo = i.produto;
            produto(p);
        }
        // The quantity is always 1 in this insert, so the item's total is also its unit value;
        // another quantity has to come through i.colunas.
        m_c.execute("insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO, "
                    "QUNATIDADEPRODUTO, VALOR_TOTAL_UNIT, MEITCFOP) values (:d, :c, :s, :o, :l, :q, :dt, :p, 1, :t, :io)",
                    {{"d", n.documento},
                     {"c", n.cliente},
                     {"s", n.serie},
                     {"o", n.operacao},
                     {"l", n.local},
                     {"q", ++sequencia},
                     {"dt", n.data},
                     {"p", texto(i.produto)},
                     {"t", i.total},
                     {"io", op}});
        // Points the item at the invoice it refers to, by that invoice's five key values. Without
        // a reference these columns are not touched.
        if (i.referencia)
            m_c.execute("update ACEM14IT set MEITREFERENCIADOCUMENTO = :rd, MEITREFERENCIASERIE = :rs, "
                        "MEITREFERENCIALOCAL = :rl, MEITREFERENCIACLCODIGO = :rc, MEITREFERENCIAOFCODIGO = :ro "
                        "where DOCUMENTO = :d and COD_CLI = :c and SERIE = :s and COD_OP = :o and MELOCAL = :l and "
                        "SEQUENCIA = :q",
                        {{"rd", i.referencia->documento},
                         {"rs", i.referencia->serie},
                         {"rl", i.referencia->local},
                         {"rc", i.referencia->cliente},
                         {"ro", i.referencia->operacao},
                         {"d", n.documento},
                         {"c", n.cliente},
                         {"s", n.serie},
                         {"o", n.operacao},
                         {"l", n.local},
                         {"q", sequencia}});
        // Comes after the reference update, so a test's own columns win over it as well as over
        // the insert.
        colunas("ACEM14IT", i.colunas,
                "DOCUMENTO = :kd and COD_CLI = :kc and SERIE = :ks and COD_OP = :ko and MELOCAL = :kl and "
                "SEQUENCIA = :kq",
                {{"kd", n.documento}, {"kc", n.cliente}, {"ks", n.serie}, {"ko", n.operacao}, {"kl", n.local},
                 {"kq", sequencia}});
    }
    // These fields get their values only once all the items are in, so the item inserts run
    // against a header that does not have them yet. Empty ones are written as NULL, which also
    // clears a default the table may have given.
    m_c.execute("update ACEM1401 set MECALCULOAUTOMATICO = :a, MENFEIDNOTA = :k, MENFEIDNOTAREFERENTE = :kr, "
                "MEMODO = :m where DOCUMENTO = :d and COD_CLI = :c and SERIE_DOC = :s and OPERACAO_DOC = :o and "
                "LOCAL_DOC = :l",
                {{"a", texto(n.calculoAutomatico)},
                 {"k", texto(n.chaveNFe)},
                 {"kr", texto(n.chaveReferente)},
                 {"m", texto(n.modo)},
                 {"d", n.documento},
                 {"c", n.cliente},
                 {"s", n.serie},
                 {"o", n.operacao},
                 {"l", n.local}});
    // Last of all, so that it overrides every header column written above. If it changes a key
    // column, no later statement here needs the old key.
    colunas("ACEM1401", n.colunas,
            "DOCUMENTO = :kd and COD_CLI = :kc and SERIE_DOC = :ks and OPERACAO_DOC = :ko and LOCAL_DOC = :kl",
            {{"kd", n.documento}, {"kc", n.cliente}, {"ks", n.serie}, {"ko", n.operacao}, {"kl", n.local}});
}

// Writes one transport document. An operation that is missing is created with the defaults of
// Operacao, only its code being set, so a test that depends on the CFOP or type should call
// operacao first.
void FiscalFixture::conhecimento(const Conhecimento& c)
{
    if (!existe("AFVC0901", "COD_OP", c.operacao)) {
        Operacao o;
        o.codigo = c.operacao;
        operacao(o);
    }
    // The sender's code fills both CLCODIGOREMETENTE and TCREMCODIGO, and the one value fills all
    // three amounts; to make them differ, use colunas.
    m_c.execute("insert into ACVC03TC (TCNUMERO, TCSERIE, TCMODELO, TCFILIAL, OFCODIGO, CLEXPEDIDOR, "
                "CLCODIGOREMETENTE, TCREMCODIGO, TCCTESTATUS, TCDATARECEBIMENTO, TCVPRESTVTPREST, TCVPRESTVREC, "
                "TCVALORFRETE, TCMODALIDADE, TCANULADO) values (:n, :s, :m, :f, :o, :e, :r, :r, :st, :dt, :v, :v, :v, "
                ":md, :a)",
                {{"n", c.numero},
                 {"s", c.serie},
                 {"m", c.modelo},
                 {"f", c.filial},
                 {"o", c.operacao},
                 {"e", c.expedidor},
                 {"r", c.remetente},
                 {"st", c.status},
                 {"dt", c.recebimento},
                 {"v", c.valor},
                 {"md", c.modalidade},
                 {"a", c.anulado}});
    // The row is found by number, series and TCFILIAL. The model is not part of the condition.
    colunas("ACVC03TC", c.colunas, "TCNUMERO = :kn and TCSERIE = :ks and TCFILIAL = :kf",
            {{"kn", c.numero}, {"ks", c.serie}, {"kf", c.filial}});
}

// Inserts the book's document and returns its code, which itemLivro and linhaLivro need as their
// documento.
int FiscalFixture::documentoLivro(const DocumentoLivro& d)
{
    // A code of 0 means that the next one is drawn from GEN_FMITCODIGO, the generator that also
    // numbers the items. A code given by the test is used as it stands and does not move the
    // generator.
    const int codigo = d.codigo ? d.codigo
                                : int(m_c.scalar("select gen_id(GEN_FMITCODIGO, 1) from rdb$database").asInt());
    m_c.execute("insert into ALFM20NF (FMNFCODIGO, FMNFINDOPERACAO, FMNFCANCELADO, FMNFESPECIE, MEDOCUMENTO, MEEMITENTE, "
                "MESERIE, FMNFMODELO, FMNFINDEMITENTE, FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO, FMNFTOTALDOCUMENTO) "
                "values (:c, :o, :x, :e, :doc, :emi, :ser, :mod, :ind, :dd, :dm, :t)",
                {{"c", codigo},
                 {"o", d.operacao},
                 {"x", d.cancelado},
                 {"e", d.especie},
                 {"doc", texto(d.documento)},
                 {"emi", texto(d.emitente)},
                 {"ser", texto(d.serie)},
                 {"mod", texto(d.modelo)},
                 {"ind", texto(d.indEmitente)},
                 {"dd", data(d.dataDocumento)},
                 {"dm", data(d.dataMovimento)},
                 {"t", d.total}});
    colunas("ALFM20NF", d.colunas, "FMNFCODIGO = :k", {{"k", codigo}});
    return codigo;
}

// Inserts one item of a book document and returns its new code. Group, rate, CST and CFOP together
// decide which book line VerificaLivroFiscal expects for it, so items that agree on all four share
// one line.
int FiscalFixture::itemLivro(const ItemLivro& i)
{
    const int codigo = int(m_c.scalar("select gen_id(GEN_FMITCODIGO, 1) from rdb$database").asInt());
    m_c.execute("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMAGRUPA, FMITICMSALIQUOTA, FMITCSTICMS, FMITCFOP, "
                "FMITVALORCONTABIL) values (:k, :d, :g, :a, :cst, :cfop, :v)",
                {{"k", codigo},
                 {"d", i.documento},
                 {"g", i.grupo},
                 {"a", opcional(i.aliquota)},
                 {"cst", i.cst},
                 {"cfop", i.cfop},
                 {"v", i.valor}});
    colunas("ALFM20IT", i.colunas, "FMITCODIGO = :k", {{"k", codigo}});
    return codigo;
}

// Inserts one book line and returns its code, drawn from a generator separate from the one for
// documents and items. Nothing is derived from the items: to pass VerificaLivroFiscal, the test
// must give the line the same group, rate, CST and CFOP as the items it sums up.
int FiscalFixture::linhaLivro(const LinhaLivro& l)
{
    const int codigo = int(m_c.scalar("select gen_id(GEN_FMCODIGO, 1) from rdb$database").asInt());
    m_c.execute("insert into ALFM2001 (CODIGO, FMNFCODIGO, FMAGRUPA, ALIQ_ICMS, FMCSTICMS, CODIGO_FISCAL, "
                "TIPO_MOVIMENTO_ESC, FMCANCELADO, VALOR_CONTABIL, IAUX2, AUX1, DATA_DOC_FIS, BASE_CALCULO, VL_ICMS, "
                "VL_OUTRAS, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, DATA_MOV_ENT, SERIE, FILIAL, VL_ISENTO, "
                "BASE_CALCULO_IPI, VALOR_IPI, ISENTO_IPI, OUTRAS_IPI, RICMS_SUBSTITUICAO) values (:k, :d, :g, :a, :cst, :cfop, "
                ":m, :x, :v, :e, :t, :dt, :b, :i, :o, :n, :em, :op, :dm, :ser, :fil, :ise, :bipi, :ipi, :iipi, :oipi, :st)",
                {{"k", codigo},
                 {"d", l.documento},
                 {"g", l.grupo},
                 {"a", opcional(l.aliquota)},
                 {"cst", l.cst},
                 {"cfop", l.cfop},
                 {"m", l.movimento},
                 {"x", l.cancelado ? db::Value(*l.cancelado) : db::Value()},
                 {"v", l.valor},
                 {"e", l.empresa},
                 {"t", l.tipo ? db::Value(*l.tipo) : db::Value()},
                 {"dt", data(l.data)},
                 {"b", l.base},
                 {"i", l.icms},
                 {"o", l.outras},
                 {"n", texto(l.numero)},
                 {"em", texto(l.emitente)},
                 {"op", texto(l.operacao)},
                 {"dm", data(l.dataMovimento)},
                 {"ser", texto(l.serie)},
                 {"fil", texto(l.filial)},
                 {"ise", l.isento},
                 {"bipi", l.baseIpi},
                 {"ipi", l.ipi},
                 {"iipi", l.isentoIpi},
                 {"oipi", l.outrasIpi},
                 {"st", l.substituicao}});
    colunas("ALFM2001", l.colunas, "CODIGO = :k", {{"k", codigo}});
    return codigo;
}

// Checks one document's book lines against its items and header, and returns a message for each
// mismatch; an empty list means that they agree. The messages come check by check: groups without
// exactly one line, lines without a group, then direction and cancelled flag that differ from the
// document's.
QStringList VerificaLivroFiscal(db::Connection& c, int fmnfcodigo)
{
    QStringList falhas;
    // Runs a query and adds the text made from each row to falhas. Every query passed in must
    // contain :n, which is bound to the document's code.
    auto linhas = [&](const QString& sql, const std::function<QString(const db::Statement&)>& texto) {
        db::Statement s(c, sql);
        s.setParam("n", fmnfcodigo);
        s.execute();
        while (s.fetch())
            falhas << texto(s);
    };
    const bool temDocumento =
        c.scalar("select count(*) from ALFM20NF where FMNFCODIGO = :n", {{"n", fmnfcodigo}}).asInt() > 0;
    // Without the document there is no header to compare with, so whatever still carries its code
    // is reported as an orphan and the other checks are skipped. A code with no rows at all gives
    // an empty list.
    if (!temDocumento) {
        linhas("select FMITCODIGO from ALFM20IT where FMNFCODIGO = :n order by FMITCODIGO", [&](const db::Statement& s) {
            return QStringLiteral("Item %1 sem o documento %2.").arg(s.value(0).asInt()).arg(fmnfcodigo);
        });
        linhas("select CODIGO from ALFM2001 where FMNFCODIGO = :n order by CODIGO", [&](const db::Statement& s) {
            return QStringLiteral("Linha %1 sem o documento %2.").arg(s.value(0).asInt()).arg(fmnfcodigo);
        });
        return falhas;
    }
    // The same group of items: group number, ICMS rate (none as 0), CST and CFOP.
    const QString mesmoGrupo = QStringLiteral(
        "L.FMAGRUPA = G.FMAGRUPA and coalesce(L.ALIQ_ICMS, 0) = G.ALIQ and coalesce(L.FMCSTICMS, '') = G.CST "
        "and coalesce(L.CODIGO_FISCAL, '') = G.CFOP");
    // Items that agree on the four values collapse into one group: two items of group 1 with CFOP
    // 05102, rate 17 and the same CST expect a single line. Missing rate, CST and CFOP are folded
    // to 0 or an empty text on both sides, because NULL equals nothing in SQL. FMAGRUPA is
    // compared as it is, so a NULL there matches no line.
    const QString grupos = QStringLiteral(
        "(select distinct FMAGRUPA, coalesce(FMITICMSALIQUOTA, 0) as ALIQ, coalesce(FMITCSTICMS, '') as CST, "
        "coalesce(FMITCFOP, '') as CFOP from ALFM20IT where FMNFCODIGO = :n) G");
    // Counts the lines for each group. The callback reads the columns by position: group, CFOP,
    // rate, CST, count.
    linhas(QStringLiteral("select G.FMAGRUPA, G.CFOP, G.ALIQ, G.CST, (select count(*) from ALFM2001 L where "
                          "L.FMNFCODIGO = :n and %1) from %2 order by 1, 2, 3, 4")
               .arg(mesmoGrupo, grupos),
           [&](const db::Statement& s) {
               // One line is right and gives an empty text, since the helper adds something for
               // every row; 0 means that the group's line is missing, 2 or more that it is
               // repeated.
               return s.value(4).asInt() == 1
                          ? QString()
                          : QStringLiteral("Grupo %1 (CFOP %2, alíquota %3, CST %4) com %5 linhas.")
                                .arg(s.value(0).asInt())
                                .arg(s.value(1).asString(), s.value(2).asCurrency().toString().c_str(),
                                     s.value(3).asString())
                                .arg(s.value(4).asInt());
           });
    // Drops the empty texts of the groups that were right, which would otherwise count as
    // failures.
    falhas.removeAll(QString());
    // The opposite direction, with the two pieces of SQL in swapped places. An item at rate 17
    // whose line says 12 is reported twice: its group has 0 lines, and the line matches no group.
    linhas(QStringLiteral("select L.CODIGO from ALFM2001 L where L.FMNFCODIGO = :n and not exists (select 1 from %1 "
                          "where %2) order by L.CODIGO")
               .arg(grupos, mesmoGrupo),
           [](const db::Statement& s) {
               return QStringLiteral("Linha %1 não corresponde a um grupo de itens.").arg(s.value(0).asInt());
           });
    // "is distinct from" compares NULL as a value: NULL against a set direction is reported, NULL
    // against NULL is not. A plain <> would let the first case pass unnoticed.
    linhas("select L.CODIGO, L.TIPO_MOVIMENTO_ESC, D.FMNFINDOPERACAO from ALFM2001 L join ALFM20NF D on "
           "D.FMNFCODIGO = L.FMNFCODIGO where L.FMNFCODIGO = :n and L.TIPO_MOVIMENTO_ESC is distinct from "
           "D.FMNFINDOPERACAO order by L.CODIGO",
           [](const db::Statement& s) {
               return QStringLiteral("Linha %1: TIPO_MOVIMENTO_ESC \"%2\", documento \"%3\".")
                   .arg(s.value(0).asInt())
                   .arg(s.value(1).asString(), s.value(2).asString());
           });
    // Transport documents' lines carry no cancelled flag.
    linhas("select L.CODIGO, L.FMCANCELADO, D.FMNFCANCELADO from ALFM2001 L join ALFM20NF D on "
           "D.FMNFCODIGO = L.FMNFCODIGO where L.FMNFCODIGO = :n and coalesce(D.FMNFESPECIE, '') <> 'CTR' and "
           "L.FMCANCELADO is distinct from D.FMNFCANCELADO order by L.CODIGO",
           [](const db::Statement& s) {
               return QStringLiteral("Linha %1: FMCANCELADO \"%2\", documento \"%3\".")
                   .arg(s.value(0).asInt())
                   .arg(s.value(1).asString(), s.value(2).asString());
           });
    return falhas;
}

}  // namespace ctb::test
