#include "uLFConvCFOP.h"

#include "uLFConvClassica.h"
#include "uLFLinhasDaNota.h"

#include "DataSet.h"
#include "Field.h"
#include "PtBr.h"
#include "Query.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLFConvItens.h"
#include "uLFMov.h"
#include "uMensagens.h"
#include "uPesquisaCtb.h"
#include "uRegistro.h"
#include "uValores.h"

#include <vector>

namespace ctb::fiscal_conversion {

namespace {

const QString Rotina = QStringLiteral("TfmLFConversao.ConversaoProdutosCFOPItem");

Currency T(Currency v) { return ug::Trunc2Casas(v); }
bool positivo(Currency v) { return v > Currency(); }

db::Field& campo(const char* nome) { return ug::dmGlobal->quLFMov.fieldByName(QLatin1String(nome)); }
Currency moeda(const char* nome) { return campo(nome).asCurrency(); }
void definir(const char* nome, const db::Value& v) { campo(nome).setValue(v); }

// A column of the operation (AFVC0901), trimmed and in upper case.
QString daOperacao(const char* coluna, const QString& operacao)
{
    return ug::CarregaDado(QLatin1String(coluna), QStringLiteral("AFVC0901"), QStringLiteral("where COD_OP = :op"),
                           {{QStringLiteral("op"), operacao}})
        .trimmed()
        .toUpper();
}

qint64 contaDaOperacao(const QString& operacao)
{
    return ug::CarregaNumeroInteiro(QStringLiteral("CTA_CONTABIL"), QStringLiteral("AFVC0901"),
                                    QStringLiteral("where COD_OP = :op"), {{QStringLiteral("op"), operacao}});
}

// The rate and base validations of quLFMov (ICMS or IPI) off for a scope: the
// routine sets the tax value itself.
struct ValidacoesDesligadas {
    ValidacoesDesligadas(const char* aliquota, const char* base)
        : a(campo(aliquota).onValidate), b(campo(base).onValidate)
    {
    }
    db::DetachedHandler<db::Field::Event> a, b;
};

// One group of the invoice's items, as the summary gives it.
struct Grupo {
    Currency produtos, valorIPI, baseIPI, ipi, valorICMS, baseICMS, icms, issqn;
    QString operacaoItem, natureza, servico;
    Currency valorST, baseST;
    Currency aliquotaPIS, pis, basePIS, aliquotaCOFINS, cofins, baseCOFINS;
};

// The items of the invoice in the summary, "COLECAO FECHADA" left out.
const QString ItensDaNota = QStringLiteral(
    "from ACEM14IT It left join AFVC0901 Op on Op.COD_OP = It.MEITCFOP\n"
    "where It.DOCUMENTO = :documento and It.SERIE = :serie and It.COD_CLI = :emitente and It.COD_OP = :operacao "
    "and It.MELOCAL = :local and coalesce(It.OBSERVACAO_PRODUTO, '') <> 'COLECAO FECHADA'");

// The summary's statement. A null operation or ISS rate groups with the blank
// one, as the item link finds them.
QString sqlGrupos(bool porNatureza)
{
    return QStringLiteral(
               "select coalesce(sum(It.VALOR_TOTAL_UNIT), 0) as PRODUTOS, coalesce(sum(It.TOTAL_IPI_ITEM), 0) as "
               "VALORIPI,\n"
               " coalesce(sum(It.MEITBASEIPI), 0) as BASEIPI, coalesce(max(It.IPI_ITEM), 0) as IPI,\n"
               " coalesce(sum(It.MEITVALORICMS), 0) as VALORICMS, coalesce(sum(It.MEITBASEICMS), 0) as BASEICMS,\n"
               " coalesce(max(It.ICMS_ITEM), 0) as ICMS, coalesce(max(It.ISSQN_ITEM), 0) as ISSQN_ITEM,\n"
               " max(It.MEITCFOP) as MEITCFOP, max(Op.COD_NATUREZA) as COD_NATUREZA, max(Op.SERVICO) as SERVICO,\n"
               " coalesce(sum(It.MEITVALORSUBST), 0) as MEITVALORSUBST, coalesce(sum(It.MEITBASESUBST), 0) as "
               "MEITBASESUBST,\n"
               " max(coalesce(Op.OFPIS, 0)) as ALIQPIS, coalesce(sum(It.MEITPIS), 0) as MEITPIS,\n"
               " coalesce(sum(It.MEITBASEPIS), 0) as MEITBASEPIS,\n"
               " max(coalesce(Op.OFCOFINS, 0)) as ALIQCOFINS, coalesce(sum(It.MEITCOFINS), 0) as MEITCOFINS,\n"
               " coalesce(sum(It.MEITBASECOFINS), 0) as MEITBASECOFINS\n")
        + ItensDaNota
        + (porNatureza ? QStringLiteral("\ngroup by coalesce(Op.COD_NATUREZA, '')\norder by max(Op.COD_NATUREZA)")
                       : QStringLiteral("\ngroup by coalesce(It.MEITCFOP, ''), Op.COD_NATUREZA, "
                                        "coalesce(It.ISSQN_ITEM, 0), Op.SERVICO\n"
                                        "order by max(It.MEITCFOP), max(It.ISSQN_ITEM)"));
}

std::vector<Grupo> lerGrupos(const ChaveNota& chave, bool porNatureza)
{
    db::Query q(ug::dmGlobal->Database1, QStringLiteral("quGrupos"));
    q.setSql(sqlGrupos(porNatureza));
    for (const auto& [nome, valor] : ParametrosItensNota(chave))
        q.setParam(nome, valor);
    frame::MostrarSqlSeDetectar(QStringLiteral("SQL"), ug::GetSQLtextComParametros(q));
    std::vector<Grupo> grupos;
    const LinhaDataSet g(q);
    auto m = [&](const char* c) { return g.moeda(QLatin1String(c)); };
    auto t = [&](const char* c) { return g.texto(QLatin1String(c)); };
    for (q.open(); !q.eof(); q.next())
        grupos.push_back({m("PRODUTOS"), m("VALORIPI"), m("BASEIPI"), m("IPI"), m("VALORICMS"), m("BASEICMS"),
                          m("ICMS"), m("ISSQN_ITEM"), t("MEITCFOP"), t("COD_NATUREZA"), g.codigo(QStringLiteral("SERVICO")),
                          m("MEITVALORSUBST"), m("MEITBASESUBST"), m("ALIQPIS"), m("MEITPIS"), m("MEITBASEPIS"),
                          m("ALIQCOFINS"), m("MEITCOFINS"), m("MEITBASECOFINS")});
    q.close();
    return grupos;
}

// The items a group's line takes: by nature alone every item of the nature (the
// items the line sums), otherwise those of the group's operation and ISS rate.
QString condicaoGrupo(bool porNatureza)
{
    return porNatureza ? QStringLiteral(" and coalesce((select Op.COD_NATUREZA from AFVC0901 Op where Op.COD_OP = "
                                        "ACEM14IT.MEITCFOP), '') = :grupo_natureza")
                       : QStringLiteral(" and coalesce(MEITCFOP, '') = :grupo_operacao and coalesce(ISSQN_ITEM, 0) = "
                                        ":grupo_iss");
}
db::Params valoresGrupo(const Grupo& g, bool porNatureza)
{
    if (porNatureza)
        return {{QStringLiteral("grupo_natureza"), g.natureza}};
    return {{QStringLiteral("grupo_operacao"), g.operacaoItem}, {QStringLiteral("grupo_iss"), g.issqn}};
}

// The sum of the goods value of all the invoice's items, closed collections too.
Currency totalItens(const ChaveNota& chave)
{
    return Currency::fromScaled(ug::CarregaNumero(QStringLiteral("coalesce(sum(VALOR_TOTAL_UNIT), 0)"),
                                                  QStringLiteral("ACEM14IT"), CondicaoItensNota(),
                                                  ParametrosItensNota(chave)));
}

// The book lines of an invoice's key: under its own series (where the search looks, and
// the series a classic service line keeps) and, for a book series of its own,
// under that one too; there a line that keeps an NF-e series must keep this one.
struct ChavesLinhas {
    QString condicao;
    db::Params valores;
};
ChavesLinhas linhasDaNota(const QString& documento, const QString& emitente, const QString& operacao,
                          const QString& serie, const QString& filial, const std::optional<SerieLivro>& livro)
{
    // Another company that converted the same invoice keeps its lines.
    ChavesLinhas l{QStringLiteral("where IAUX2 = :empresa and NUMERO_DOCUMENTO = :documento and FILIAL = :filial and "
                                  "OPERACAO = :operacao and EMITENTE = :emitente and (SERIE = :serie"),
                   {{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                    {QStringLiteral("documento"), documento},
                    {QStringLiteral("serie"), serie},
                    {QStringLiteral("filial"), filial},
                    {QStringLiteral("operacao"), operacao},
                    {QStringLiteral("emitente"), emitente}}};
    if (livro && livro->serie != serie) {
        l.condicao += QStringLiteral(" or SERIE = :serie_livro");
        l.valores.emplace_back(QStringLiteral("serie_livro"), livro->serie);
        if (livro->serieNFe) {
            l.condicao += QStringLiteral(" and (coalesce(FMNFESERIE, '') = '' or FMNFESERIE = :nfe)");
            l.valores.emplace_back(QStringLiteral("nfe"), *livro->serieNFe);
        }
    }
    l.condicao += u')';
    return l;
}

}  // namespace

// ---- the routines of one line

int VerificaReferenteLivroFiscal(const QString& documento, const QString& emitente, const QString& operacao,
                                 const QString& serie, const QString& filial, const std::optional<SerieLivro>& livro)
{
    const ChavesLinhas l = linhasDaNota(documento, emitente, operacao, serie, filial, livro);
    return int(ug::CarregaNumeroInteiro(QStringLiteral("first 1 CODIGO"), QStringLiteral("ALFM2001"),
                                        l.condicao + QStringLiteral(" order by CODIGO"), l.valores));
}

void PreencheCabecalhoLivroFiscal(const CabecalhoLivro& c)
{
    // 1. The nature must be in the book's register.
    if (ug::ContadorDados(QStringLiteral("CODIGO_OPERACAO"), QStringLiteral("ALFC2101"), c.natureza) == 0)
        ug::MostraErro(QStringLiteral("CFOP \"%1\" do documento \"%2/%3\" deve estar cadastrada no livro fiscal!")
                           .arg(c.natureza, c.documento, c.direcao));

    // 2. Identity: the operation before the emitter, whose rule it tells which register to look in.
    LinhaValores nota{{QStringLiteral("SERIE_DOC"), c.serie},
                      {QStringLiteral("MEMODELO"), c.modelo},
                      {QStringLiteral("MENFESERIE"), c.serieNFe}};
    const SerieLivro livro = SerieDoLivro(nota);
    definir("FILIAL", c.filial);
    definir("ESPECIE", livro.especie);
    definir("SERIE", livro.serie);
    definir("FMMODELO", c.modelo.isEmpty() ? db::Value() : db::Value(c.modelo));
    definir("FMNFESERIE", c.serieNFe.isEmpty() ? db::Value() : db::Value(c.serieNFe));
    definir("NUMERO_DOCUMENTO", c.documento);
    definir("OPERACAO", c.operacao);
    definir("EMITENTE", c.emitente);
    definir("DATA_DOC_FIS", c.data);
    definir("DATA_MOV_ENT", c.data);
    definir("TIPO_MOVIMENTO_ESC", c.direcao);

    // 3. The account of the item operation, else of the invoice's.
    qint64 conta = c.operacaoItem.isEmpty() ? 0 : contaDaOperacao(c.operacaoItem);
    if (conta == 0)
        conta = contaDaOperacao(c.operacao);
    definir("CODIGO_CONTABIL", conta);

    // 4. The active company; without a company row, the branch when it is a number.
    ug::dmGlobal->AbreEmpresa();
    if (!ug::dmGlobal->quEmpresa.isEmpty()) {
        definir("IAUX2", ug::dmGlobal->iEmpresaAtiva);
    } else {
        bool numero = false;
        const int filial = c.filial.trimmed().toInt(&numero);
        if (numero)
            definir("IAUX2", filial);
    }

    // 5, 6. CFOP, direction, state, freight nature and who pays it, as every
    // conversion writes it (record 70 reads it).
    definir("CODIGO_FISCAL", CodigoFiscalNaData(c.natureza, c.data));
    const bool entrada = c.direcao.trimmed().toUpper() == u"E";
    definir("TIPO_MOVIMENTO_ESC", entrada ? QStringLiteral("E") : QStringLiteral("S"));
    definir("ESTADO", EstadoDoEmitente(c.emitente, entrada));
    definir("FMINDNATFRT", c.naturezaFrete.isEmpty() ? db::Value() : db::Value(c.naturezaFrete));
    definir("FMFRETE", c.frete.isEmpty() ? db::Value() : db::Value(c.frete));
}

void PreencheIPI(const QString& operacaoItem, Currency valor, Currency base, Currency aliquota,
                 const OpcoesConversao& opcoes)
{
    const ValidacoesDesligadas desligadas("ALIQ_IPI", "BASE_CALCULO_IPI");
    const QString enquadramento = opcoes.CodigoUnicoFiscal ? daOperacao("OFENQUADRAIPI", operacaoItem) : QString();
    definir("ISENTO_IPI", enquadramento == u"I" ? T(base) : Currency());
    definir("OUTRAS_IPI", enquadramento == u"O" ? T(base) : Currency());
    definir("BASE_CALCULO_IPI", enquadramento == u"I" || enquadramento == u"O" ? Currency() : base);
    definir("ALIQ_IPI", aliquota);
    definir("VALOR_IPI", valor);
}

void PreencheICMS(const QString& operacaoItem, Currency valor, Currency base, Currency aliquota, Currency produtos,
                  const OpcoesConversao& opcoes)
{
    const ValidacoesDesligadas desligadas("ALIQ_ICMS", "BASE_CALCULO");
    const QString enquadramento = daOperacao("OFENQUADRAICMS", operacaoItem);
    const Currency d = ug::dmGlobal->IpiLivroFiscal() == u"I" ? moeda("VALOR_IPI") : Currency();
    const Currency resto = opcoes.CodigoUnicoFiscal ? T(base) : T(moeda("VALOR_CONTABIL") - base - d);
    // 1. The classification's exempt or other amount.
    if (enquadramento == u"I") {
        definir("VL_OUTRAS", 0);
        definir("VL_ISENTO", resto);
    } else if (enquadramento == u"O") {
        definir("VL_ISENTO", 0);
        definir("VL_OUTRAS", resto);
    } else if (enquadramento == u"S") {
        definir("VL_OUTRAS", 0);
        definir("ALIQ_ICMS", T(aliquota));
        definir("VL_ICMS", T(valor));
        definir("BASE_CALCULO", T(base));
        definir("VL_ISENTO", T(moeda("VALOR_CONTABIL") - moeda("BASE_CALCULO")));
    }
    // 2. The taxed amounts, unless the unique code put the base in exempt or other.
    const bool semTributo = opcoes.CodigoUnicoFiscal && (enquadramento == u"I" || enquadramento == u"O");
    definir("BASE_CALCULO", semTributo ? Currency() : T(base));
    definir("ALIQ_ICMS", semTributo ? Currency() : T(aliquota));
    definir("VL_ICMS", semTributo ? Currency() : T(valor));
    // 3. A reduced base: what the goods value holds beyond it is exempt.
    if (ug::dmGlobal->BaseReduzida() && produtos > base && positivo(moeda("BASE_CALCULO")) &&
        positivo(moeda("VL_ICMS")))
        definir("VL_ISENTO", T(produtos - base));
}

// ---- the invoice

void ConversaoProdutosCFOPItem(const LinhaConversao& nota, const OpcoesConversao& opcoes)
{
    const ChaveNota chave = ChaveDaNota(nota);
    const SerieLivro livro = SerieDoLivro(nota);
    db::Query& lf = ug::dmGlobal->quLFMov;
    auto valorNota = [&](const char* nome) { return nota.moeda(QLatin1String(nome)); };
    // The invoice is one unit: its earlier lines come back if it stops half-way.
    db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
    try {
        // 1. Every earlier line of the invoice, of any kind, under the series it was
        // stored with: those without a book document (typed, or converted per CFOP or
        // classic) as every mode replaces them, never another invoice's, and those of
        // an item-level conversion of it.
        QString titulos;
        if (VerificaReferenteLivroFiscal(chave.documento, chave.emitente, chave.operacao, chave.serie, chave.local,
                                         livro) > 0) {
            titulos = SubstituirLinhasDaNota(nota);
            const ChavesLinhas l =
                linhasDaNota(chave.documento, chave.emitente, chave.operacao, chave.serie, chave.local, livro);
            ug::DeletaRegistros(QStringLiteral("ALFM2001"), l.condicao + QStringLiteral(" and FMNFCODIGO is not null"),
                                l.valores);
        }

        // 2. One line per group.
        const bool porNatureza = opcoes.AgrupaCFOP;
        const std::vector<Grupo> grupos = lerGrupos(chave, porNatureza);
        const bool cancelada = nota.codigo(QStringLiteral("OPERACAOP")) == u"CA";
        // 2.1 A transport document whose total is its freight adds no freight.
        const Currency frete = chave.serie.toUpper() == u"CN" && valorNota("TOTAL_DOC") == valorNota("FRETE")
                                   ? Currency()
                                   : valorNota("FRETE");
        const Currency despesas = valorNota("DESPESAS"), seguro = valorNota("VALOR_SEGURO");
        const Currency total = opcoes.RateioOutrasDesp ? totalItens(chave) : Currency();
        const bool ratear = opcoes.RateioOutrasDesp && total != Currency();
        // The invoice's own expenses and credit go to one line only, the first of its
        // own operation or without one, however many groups share that operation.
        bool proprioLancado = false;

        for (const Grupo& g : grupos) {
            // 2.2 The header.
            if (!lf.isActive())
                lf.open();
            lf.append();
            PreencheCabecalhoLivroFiscal({chave.local, chave.serie, chave.documento, chave.emitente,
                                          nota.texto(QStringLiteral("ENTRADA_SAIDA")), chave.operacao,
                                          nota.texto(QStringLiteral("COD_NATUREZA")), g.operacaoItem,
                                          nota.texto(QStringLiteral("MEINDNATFRT")),
                                          nota.texto(QStringLiteral("MEMODELO")),
                                          nota.texto(QStringLiteral("MENFESERIE")),
                                          nota.valor(QStringLiteral("DATA")).asDate(),
                                          nota.texto(QStringLiteral("FRETE1_2"))});
            // 2.3 The group's own CFOP.
            if (!g.operacaoItem.isEmpty())
                definir("CODIGO_FISCAL", g.natureza);
            definir("OFCODIGOITEM", g.operacaoItem);

            // 2.4 Substitution, or its text for another state.
            if (opcoes.CodigoUnicoFiscal) {
                definir("RBASE_SUBSTITUICAO", g.baseST);
                definir("RICMS_SUBSTITUICAO", g.valorST);
                if (opcoes.TratarSTForaEstado) {
                    const QString formato = QStringLiteral("###,###,###,###,##0.00");
                    definir("FMHISTORICO", QStringLiteral("Base Subst.ICMS R$ ") + ptbr::formatNumber(g.baseST, formato)
                                               + QStringLiteral(" Valor Subst.ICMS R$ ")
                                               + ptbr::formatNumber(g.valorST, formato));
                    definir("RBASE_SUBSTITUICAO", 0);
                    definir("RICMS_SUBSTITUICAO", 0);
                }
            }

            // 2.5, 2.6 The value, then ISS or IPI and ICMS.
            definir("VALOR_CONTABIL", g.produtos + g.valorIPI + g.valorST);
            if (positivo(g.issqn) || g.servico == u"S") {
                definir("VALOR_CONTABIL", T(g.produtos));
                definir("BASE_CALCULO", T(g.produtos));
                definir("VL_ICMS", T(Currency::divide(g.produtos * g.issqn, Currency(100), RoundMode::TowardZero)));
                definir("AUX1", QStringLiteral("ISS"));
            } else {
                if (ug::dmGlobal->IpiLivroFiscal() != u"N")
                    PreencheIPI(g.operacaoItem, g.valorIPI, g.baseIPI, g.ipi, opcoes);
                PreencheICMS(g.operacaoItem, g.valorICMS, g.baseICMS, g.icms, g.produtos, opcoes);
            }

            // 2.7 PIS and COFINS of the group.
            definir("FMPISALIQ", g.aliquotaPIS);
            definir("FMPISBC", T(g.basePIS));
            definir("FMPISVLR", T(g.pis));
            definir("FMCOFINSALIQ", g.aliquotaCOFINS);
            definir("FMCOFINSBC", T(g.baseCOFINS));
            definir("FMCOFINSVLR", T(g.cofins));

            // 2.8 Cancelled, and the invoice's situation (no document stands for it).
            if (cancelada)
                definir("TIPO_MOVIMENTO_ESC", QStringLiteral("C"));
            definir("FMCODSITUACAO", SituacaoNota(nota));

            // 2.9 The expenses, freight and insurance: spread by the goods value, or on the invoice's own line.
            const bool proprio =
                !proprioLancado && (g.operacaoItem == chave.operacao || g.operacaoItem.isEmpty());
            if (ratear) {
                const Currency parte =
                    Currency::divide((despesas + frete + seguro) * g.produtos, total, RoundMode::TowardZero);
                definir("VALOR_CONTABIL", T(moeda("VALOR_CONTABIL") + parte));
                definir("VL_ISENTO", T(moeda("VL_ISENTO") + parte));
            } else if (!opcoes.CodigoUnicoFiscal && proprio) {
                definir("VALOR_CONTABIL", T(moeda("VALOR_CONTABIL") + frete + despesas + seguro));
            }

            // 2.10 The credit a simplified-regime supplier grants.
            if (const Currency credito = valorNota("MEICMSCREDITOVALOR"); proprio && positivo(credito)) {
                const ValidacoesDesligadas desligadas("ALIQ_ICMS", "BASE_CALCULO");
                definir("VL_ICMS", credito);
                definir("ALIQ_ICMS", valorNota("MEICMSCREDITOPERC"));
                definir("BASE_CALCULO", moeda("VALOR_CONTABIL"));
            }

            // 2.11, 2.12 The line and its group's items as one unit inside the
            // invoice's: a link that fails undoes this group alone, and the next follows.
            // What the own line carried passes to the next own group when it is undone.
            const bool gravada =
                GravarLinhaVinculada(chave, opcoes, Rotina, condicaoGrupo(porNatureza), valoresGrupo(g, porNatureza));
            proprioLancado = proprioLancado || (proprio && gravada);
        }
        VincularTitulos(nota, titulos);
        unidade.commit();
    } catch (...) {
        // A line stopped half-way is dropped with the rest of the invoice.
        if (lf.isEditing())
            lf.cancel();
        throw;
    }
}

// ---- the converter

bool ConversorCFOP::ModoDisponivel(const QString& modo) const { return modo == u"S" || m_outros->ModoDisponivel(modo); }

void ConversorCFOP::ConversaoProdutosCFOPItem(const db::DataSet& quMovimento, const OpcoesConversao& opcoes)
{
    ::ctb::fiscal_conversion::ConversaoProdutosCFOPItem(LinhaDataSet(quMovimento), opcoes);
}

}  // namespace ctb::fiscal_conversion
