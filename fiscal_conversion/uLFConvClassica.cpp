#include "uLFConvClassica.h"

#include "DataSet.h"
#include "Field.h"
#include "Messages.h"
#include "PtBr.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uLFConvItens.h"
#include "uLFLinhasDaNota.h"
#include "uLFMov.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uValores.h"

#include <optional>

namespace ctb::fiscal_conversion {

namespace {

const QString Rotina = QStringLiteral("TfmLFConversao.ConversaoProdutos");

Currency T(Currency v) { return ug::Trunc2Casas(v); }
bool positivo(Currency v) { return v > Currency(); }

// The nature (ALFC2101) of an invoice's COD_NATUREZA.
struct Natureza {
    QString direcao;  // ENTRADA_SAIDA in upper case
    Currency icms, ipi;
    QString enquadramentoIPI, outrasSomasICMS, valorContabil;
};

std::optional<Natureza> lerNatureza(const QString& codigo)
{
    db::Statement s(ug::dmGlobal->Database1,
                    QStringLiteral("select ENTRADA_SAIDA, ICMS, IPI, ENQUADRAMENTO_IPI, OUTRA_SOMAS_ICMS, "
                                   "ECVALORCONTABIL from ALFC2101 where CODIGO_OPERACAO = :c"));
    s.setParam(QStringLiteral("c"), codigo);
    s.execute();
    if (!s.fetch())
        return std::nullopt;
    auto txt = [&](int i) { return s.value(i).asString().trimmed().toUpper(); };
    return Natureza{txt(0), s.value(1).asCurrency(), s.value(2).asCurrency(), txt(3), txt(4), txt(5)};
}

// A column of the operation (AFVC0901), trimmed and in upper case.
QString daOperacao(const char* coluna, const QString& operacao)
{
    return ug::CarregaDado(QLatin1String(coluna), QStringLiteral("AFVC0901"), QStringLiteral("where COD_OP = :op"),
                           {{QStringLiteral("op"), operacao}})
        .trimmed()
        .toUpper();
}

const QString CondicaoItens = QStringLiteral(
    "where DOCUMENTO = :documento and SERIE = :serie and COD_CLI = :emitente and COD_OP = :operacao and "
    "MELOCAL = :local");

// The value of a named parameter, replaced or added.
void definirParametro(db::Params& p, const QString& nome, const db::Value& v)
{
    for (auto& [n, valor] : p)
        if (n == nome) {
            valor = v;
            return;
        }
    p.emplace_back(nome, v);
}

db::Params parametrosItens(const ChaveNota& n)
{
    return {{QStringLiteral("documento"), n.documento}, {QStringLiteral("serie"), n.serie},
            {QStringLiteral("emitente"), n.emitente}, {QStringLiteral("operacao"), n.operacao},
            {QStringLiteral("local"), n.local}};
}

// The company a new line belongs to: the active one, or 1 when there is no company row.
int empresaDaLinha()
{
    ug::dmGlobal->AbreEmpresa();
    return ug::dmGlobal->quEmpresa.isEmpty() ? 1 : ug::dmGlobal->iEmpresaAtiva;
}

// The book line of the invoice's key: the goods line (any kind but "ISS") under
// the series it was stored with, or the service line ("ISS"). A stored "01" line
// is told apart also by the NF-e series it keeps. 0 when there is none.
int linhaExistente(const ChaveNota& n, const QString& serie, const std::optional<QString>& serieNFe, bool servico)
{
    QString condicao = QStringLiteral(
        "where IAUX2 = :empresa and NUMERO_DOCUMENTO = :documento and SERIE = :serie and FILIAL = :local and "
        "OPERACAO = :operacao and EMITENTE = :emitente");
    condicao += servico ? QStringLiteral(" and AUX1 = 'ISS'") : QStringLiteral(" and coalesce(AUX1, '') <> 'ISS'");
    // Another company that converted the same invoice keeps its line.
    db::Params p = parametrosItens(n);
    definirParametro(p, QStringLiteral("empresa"), empresaDaLinha());
    definirParametro(p, QStringLiteral("serie"), serie);
    if (serieNFe) {
        condicao += QStringLiteral(" and coalesce(FMNFESERIE, '') = :nfe");
        definirParametro(p, QStringLiteral("nfe"), *serieNFe);
    }
    return int(ug::CarregaNumeroInteiro(QStringLiteral("first 1 CODIGO"), QStringLiteral("ALFM2001"),
                                        condicao + QStringLiteral(" order by CODIGO"), p));
}

bool cancelada(const LinhaConversao& nota) { return nota.codigo(QStringLiteral("OPERACAOP")) == u"CA"; }

// PIS or COFINS: rate, base (the first item's, else the value over the rate) and value.
void preencherContribuicao(db::DataSet& lf, const LinhaConversao& nota, const ChaveNota& chave, const char* valorNota,
                           const char* aliquotaOperacao, const char* baseItem, const char* prefixo)
{
    const Currency valor = nota.moeda(QLatin1String(valorNota));
    if (!positivo(T(valor)))
        return;
    const Currency aliquota = nota.moeda(QLatin1String(aliquotaOperacao));
    // The first item by its sequence, as the line always took one item's base.
    Currency base = Currency::fromScaled(ug::CarregaNumero(
        QStringLiteral("first 1 coalesce(%1, 0.00)").arg(QLatin1String(baseItem)), QStringLiteral("ACEM14IT"),
        CondicaoItens + QStringLiteral(" order by SEQUENCIA"), parametrosItens(chave)));
    if (T(base) == Currency())
        base = positivo(T(aliquota)) ? Currency::divide(valor * 100, aliquota, RoundMode::TowardZero) : Currency();
    const QString p = QLatin1String(prefixo);
    lf.fieldByName(p + QStringLiteral("ALIQ")).setValue(aliquota);
    lf.fieldByName(p + QStringLiteral("BC")).setValue(T(base));
    lf.fieldByName(p + QStringLiteral("VLR")).setValue(valor);
}

}  // namespace

// ---- the series rules, the state, the CFOP, the classification, the check and
// the link, shared with the per-CFOP mode

const QString& CondicaoItensNota() { return CondicaoItens; }
db::Params ParametrosItensNota(const ChaveNota& nota) { return parametrosItens(nota); }

SerieLivro SerieDoLivro(const LinhaConversao& nota)
{
    const QString serieNota = nota.texto(QStringLiteral("SERIE_DOC"));
    SerieLivro l{serieNota, QStringLiteral("NF"), std::nullopt};
    if (ug::SerieNFe(serieNota)) {
        l.serie = QStringLiteral("01");
        l.especie = QStringLiteral("55");
        l.serieNFe = nota.texto(QStringLiteral("MENFESERIE"));
    }
    const QString modelo = nota.texto(QStringLiteral("MEMODELO"));
    if (serieNota.toUpper() == u"CN" || modelo == u"08" || modelo == u"57") {
        l.serie = QStringLiteral("U");
        l.especie = QStringLiteral("CTR");
        l.serieNFe.reset();
    }
    return l;
}

QString EstadoDoEmitente(const QString& emitente, bool entrada)
{
    const QString uf = entrada ? ug::CarregaDado(QStringLiteral("FUF"), QStringLiteral("AUGC0501"),
                                                 QStringLiteral("where FCOD = :c"), {{QStringLiteral("c"), emitente}})
                               : ug::CarregaDado(QStringLiteral("ESTADO"), QStringLiteral("AUGC0301"),
                                                 QStringLiteral("where CODIGO_CLIENTE = :c"),
                                                 {{QStringLiteral("c"), emitente}});
    return uf.trimmed().isEmpty() ? ug::dmGlobal->UFPadrao() : uf.trimmed();
}

QString CodigoFiscalNaData(const QString& natureza, const QDate& data)
{
    if (data.isValid() && data < QDate(2003, 1, 1))
        return QStringLiteral("0") + natureza.mid(0, 3) + natureza.mid(4, 1);
    return natureza;
}


void VerificaEnquadramentoOperacao(const QString& operacao, const LinhaConversao& nota)
{
    db::Query& lf = ug::dmGlobal->quLFMov;
    auto campo = [&](const char* nome) -> db::Field& { return lf.fieldByName(QLatin1String(nome)); };
    auto moeda = [&](const char* nome) { return campo(nome).asCurrency(); };
    auto zerar = [&](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            campo(n).setValue(0);
    };
    const Currency valorContabil = moeda("VALOR_CONTABIL");
    const Currency d = ug::dmGlobal->IpiLivroFiscal() == u"I" ? moeda("VALOR_IPI") : Currency();
    const QString icms = daOperacao("OFENQUADRAICMS", operacao);
    const QString ipi = daOperacao("OFENQUADRAIPI", operacao);
    {
        db::DetachedHandler<db::Field::Event> aliquota(campo("ALIQ_ICMS").onValidate);
        db::DetachedHandler<db::Field::Event> base(campo("BASE_CALCULO").onValidate);
        if (icms == u"I") {
            campo("VL_OUTRAS").setValue(0);
            campo("VL_ISENTO").setValue(T(valorContabil - d));
            zerar({"BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS"});
        } else if (icms == u"S") {
            campo("VL_OUTRAS").setValue(0);
            campo("VL_ICMS").setValue(T(nota.moeda(QStringLiteral("TOTAL_ICMS"))));
            campo("BASE_CALCULO").setValue(T(nota.moeda(QStringLiteral("BCI"))));
            campo("VL_ISENTO").setValue(T(valorContabil - moeda("BASE_CALCULO")));
        } else if (icms == u"O") {
            campo("VL_ISENTO").setValue(0);
            campo("VL_OUTRAS").setValue(T(valorContabil - d));
            zerar({"BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS"});
        }
    }
    db::DetachedHandler<db::Field::Event> baseIPI(campo("BASE_CALCULO_IPI").onValidate);
    db::DetachedHandler<db::Field::Event> aliquotaIPI(campo("ALIQ_IPI").onValidate);
    if (ipi == u"I") {
        campo("ISENTO_IPI").setValue(T(valorContabil));
        zerar({"ALIQ_IPI", "VALOR_IPI", "BASE_CALCULO_IPI", "OUTRAS_IPI"});
    } else if (ipi == u"O") {
        campo("ISENTO_IPI").setValue(0);
        campo("OUTRAS_IPI").setValue(T(valorContabil));
        zerar({"ALIQ_IPI", "VALOR_IPI", "BASE_CALCULO_IPI"});
    }
}

void LFConversaoValidacaoCorrente(const db::DataSet& ds, const OpcoesConversao& opcoes)
{
    if (!opcoes.ValidaOperacaoConta)
        return;
    auto texto = [&](const char* nome) { return ds.fieldByName(QLatin1String(nome)).asString(); };
    auto parar = [&](const QString& motivo) {
        ug::MostraAviso(motivo + QStringLiteral("\nDocumento: ") + texto("NUMERO_DOCUMENTO") + QStringLiteral("\nSérie: ")
                            + texto("SERIE") + QStringLiteral("\nData Documento: ") + texto("DATA_DOC_FIS"),
                        true);
    };
    if (texto("CODIGO_FISCAL").trimmed().isEmpty())
        parar(QStringLiteral("CFOP inválida. Conversão Abortada! "));
    const db::Field& conta = ds.fieldByName(QStringLiteral("CODIGO_CONTABIL"));
    if (conta.isNull() || conta.asInteger() == 0)
        parar(QStringLiteral("Conta Contábil inválida. Conversão Abortada! "));
}

void VincularItensLinha(const ChaveNota& nota, int codigoLinha, const QString& condicaoGrupo,
                        const db::Params& valoresGrupo)
{
    db::Params p = parametrosItens(nota);
    definirParametro(p, QStringLiteral("linha"), codigoLinha);
    for (const auto& [nome, valor] : valoresGrupo)
        definirParametro(p, nome, valor);
    ug::dmGlobal->Database1.execute(QStringLiteral("update ACEM14IT set FMCODIGO = :linha ") + CondicaoItens
                                        + QStringLiteral(" and coalesce(OBSERVACAO_PRODUTO, '') <> 'COLECAO FECHADA'")
                                        + condicaoGrupo,
                                    p);
}

bool GravarLinhaVinculada(const ChaveNota& nota, const OpcoesConversao& opcoes, const QString& rotina,
                          const QString& condicaoGrupo, const db::Params& valoresGrupo)
{
    db::Query& lf = ug::dmGlobal->quLFMov;
    ug::ZerarFloatFieldNegativo(lf);
    LFConversaoValidacaoCorrente(lf, opcoes);
    ug::LFMovICMSDiferencialCorrente();
    db::UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
    lf.post();
    const int codigo = int(lf.fieldByName(QStringLiteral("CODIGO")).asInteger());
    try {
        VincularItensLinha(nota, codigo, condicaoGrupo, valoresGrupo);
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        unidade.rollback();
        ug::CarregaLFMovimento(0, QStringLiteral("IMP"));
        ug::TratarExcecaoBanco(rotina, e,
                               QStringLiteral("update ACEM14IT set FMCODIGO = %1 (%2/%3)")
                                   .arg(codigo)
                                   .arg(nota.documento, nota.serie));
        return false;
    }
    unidade.commit();
    return true;
}

// ---- the converter

bool ConversorClassico::ModoDisponivel(const QString& modo) const
{
    return (modo != u"O" && modo != u"S") || m_outros->ModoDisponivel(modo);
}

void ConversorClassico::ConversaoProdutos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes)
{
    const LinhaDataSet nota(quMovimento);
    const ChaveNota chave = ChaveDaNota(nota);
    m_notaProdutos = {};
    m_tipoProdutos.clear();
    db::Query& lf = ug::dmGlobal->quLFMov;
    auto campo = [&](const char* nome) -> db::Field& { return lf.fieldByName(QLatin1String(nome)); };
    auto moeda = [&](const char* nome) { return campo(nome).asCurrency(); };
    auto definir = [&](const char* nome, const db::Value& v) { campo(nome).setValue(v); };
    auto daNota = [&](const char* nome) { return nota.valor(QLatin1String(nome)); };
    auto valorNota = [&](const char* nome) { return nota.moeda(QLatin1String(nome)); };

    const SerieLivro livro = SerieDoLivro(nota);
    const QString& serie = livro.serie;
    const QString& especie = livro.especie;

    try {
        // The line and the lines it replaces are one unit: they come back if it stops.
        db::UnitOfWork documento(ug::dmGlobal->IBTransaction1());
        // 1. The line of this invoice, edited again; else a new one with the generator's code.
        // The invoice's other lines without a book document (typed, or another mode's) give way to it.
        const int existente = linhaExistente(chave, serie, livro.serieNFe, false);
        const QString titulos =
            SubstituirLinhasDaNota(nota, {existente, linhaExistente(chave, chave.serie, std::nullopt, true)});
        if (existente > 0) {
            ug::CarregaLFMovimento(existente, QStringLiteral("IMP"));
            lf.edit();
        } else {
            if (!lf.isActive())
                lf.open();
            lf.append();
        }

        // 2. The nature.
        const QString codNatureza = nota.texto(QStringLiteral("COD_NATUREZA"));
        const std::optional<Natureza> natureza = lerNatureza(codNatureza);
        if (!natureza)
            ug::MostraAviso(QStringLiteral("Não foi possível encontrar natureza de operação ") + codNatureza
                                + QStringLiteral(" que consta no documento ") + chave.documento,
                            true);

        // 3. The freight taken off the value.
        const Currency frete = opcoes.FreteContabil ? valorNota("FRETE") : Currency();

        // 4. The invoice's identity.
        definir("FMFRETE", daNota("FRETE1_2"));
        definir("FMINDNATFRT", daNota("MEINDNATFRT"));
        definir("OFCODIGOITEM", chave.operacao);
        definir("IAUX2", empresaDaLinha());
        definir("FILIAL", chave.local);
        definir("FMNFEDOCUMENTO", daNota("MENFEDOCUMENTO"));
        definir("FMNFESERIE", daNota("MENFESERIE"));
        definir("SERIE", serie);
        definir("ESPECIE", especie);
        definir("FMMODELO", daNota("MEMODELO"));
        definir("NUMERO_DOCUMENTO", chave.documento);
        // The emitter's rule tells supplier from customer by the operation.
        definir("OPERACAO", chave.operacao);
        definir("EMITENTE", chave.emitente);

        // 5, 6. The document's and the movement's dates.
        const QDate data = daNota("DATA").asDate();
        const QDate saida = daNota("DATA_SAIDA").asDate();
        if (saida.isValid())
            definir("DATA_DOC_FIS", saida);
        else if (data.isValid())
            definir("DATA_DOC_FIS", data);
        if (opcoes.DataMvtoEmissao) {
            definir("DATA_MOV_ENT", saida.isValid() ? saida : data);
        } else if (opcoes.DataEmissaoMvto) {
            definir("DATA_MOV_ENT", data);
            definir("DATA_DOC_FIS", data);
        } else {
            definir("DATA_MOV_ENT", data);
        }

        // 7. Operation, account and CFOP; before 2003 the old five-character code.
        definir("OPERACAO", chave.operacao);
        definir("CODIGO_CONTABIL", daNota("CTA_CONTABIL"));
        definir("CODIGO_FISCAL", CodigoFiscalNaData(codNatureza, data));

        // 8. Direction and state.
        const bool entrada = natureza->direcao == u"E";
        definir("TIPO_MOVIMENTO_ESC", entrada ? QStringLiteral("E") : QStringLiteral("S"));
        definir("ESTADO", EstadoDoEmitente(chave.emitente, entrada));

        // 9. Substitution, or its text for another state.
        const Currency baseST = valorNota("SUBST_TRIB"), valorST = valorNota("ICMS_SUBST");
        definir("RBASE_SUBSTITUICAO", baseST);
        definir("RICMS_SUBSTITUICAO", valorST);
        if (opcoes.TratarSTForaEstado) {
            const QString formato = QStringLiteral("###,###,###,###,##0.00");
            definir("FMHISTORICO", QStringLiteral("Base Subst.ICMS R$ ") + ptbr::formatNumber(baseST, formato)
                                       + QStringLiteral(" Valor Subst.ICMS R$ ") + ptbr::formatNumber(valorST, formato));
            definir("RBASE_SUBSTITUICAO", 0);
            definir("RICMS_SUBSTITUICAO", 0);
        }

        // 10. ICMS.
        if (positivo(valorNota("TOTAL_ICMS"))) {
            definir("BASE_CALCULO", T(valorNota("BCI")));
            Currency aliquota = natureza->icms;
            if (!positivo(aliquota)) {
                const Currency daOperacaoICMS = valorNota("OPERACAOICMS");
                if (nota.codigo(QStringLiteral("ASSUME_ICMS_SN")) == u"N" && positivo(daOperacaoICMS))
                    aliquota = daOperacaoICMS;
                else if (const Currency item = Currency::fromScaled(ug::CarregaNumero(
                             QStringLiteral("max(ICMS_ITEM)"), QStringLiteral("ACEM14IT"), CondicaoItens,
                             parametrosItens(chave)));
                         positivo(item))
                    aliquota = item;
            }
            definir("ALIQ_ICMS", aliquota);
            definir("VL_ICMS", T(valorNota("TOTAL_ICMS")));
        } else if (const QString o = natureza->outrasSomasICMS; o == u"I" || o == u"U" || o == u"T") {
            definir("BASE_CALCULO", T(valorNota("BCI")));
            definir("ALIQ_ICMS", 0);
            definir("VL_ICMS", 0);
        } else if (o == u"O") {
            definir("VL_OUTRAS", T(valorNota("TOTAL_ICMS")));
            definir("BASE_CALCULO", 0);
            definir("ALIQ_ICMS", 0);
            definir("VL_ICMS", 0);
        }

        // 11. PIS and COFINS.
        preencherContribuicao(lf, nota, chave, "MEVALORPIS", "OFPIS", "MEITBASEPIS", "FMPIS");
        preencherContribuicao(lf, nota, chave, "MEVALORCOFINS", "OFCOFINS", "MEITBASECOFINS", "FMCOFINS");

        // 12. IPI.
        if (positivo(valorNota("TOTAL_IPI"))) {
            definir("ALIQ_IPI", natureza->ipi);
            definir("BASE_CALCULO_IPI", T(valorNota("RBCIIPI")));
            definir("VALOR_IPI", T(valorNota("TOTAL_IPI")));
        } else if (natureza->enquadramentoIPI == u"I") {
            definir("ISENTO_IPI", T(valorNota("RBCIIPI")));
            for (const char* c : {"VALOR_IPI", "BASE_CALCULO_IPI", "ALIQ_IPI", "OUTRAS_IPI"})
                definir(c, 0);
        } else if (natureza->enquadramentoIPI == u"O") {
            definir("OUTRAS_IPI", T(valorNota("RBCIIPI")));
            for (const char* c : {"VALOR_IPI", "BASE_CALCULO_IPI", "ALIQ_IPI", "ISENTO_IPI"})
                definir(c, 0);
        }

        // 13. An entry's exempt and other amounts as the invoice states them.
        if (entrada) {
            for (auto [origem, destino] : {std::pair{"MEIPIISENTO", "ISENTO_IPI"}, std::pair{"MEIPIOUTRO", "OUTRAS_IPI"},
                                           std::pair{"MEICMSISENTO", "VL_ISENTO"}, std::pair{"MEICMSOUTRO", "VL_OUTRAS"}})
                if (positivo(valorNota(origem)))
                    definir(destino, T(valorNota(origem)));
        }

        // 14. Cancelled, the invoice's situation (the line stands for its
        // document), and the accounting value.
        if (cancelada(nota))
            definir("TIPO_MOVIMENTO_ESC", QStringLiteral("C"));
        definir("FMCODSITUACAO", SituacaoNota(nota));
        const QString tipo = campo("TIPO_MOVIMENTO_ESC").asString();
        if (tipo == u"E") {
            definir("VALOR_CONTABIL", T(valorNota("TOTAL_DOC") - frete));
        } else {
            Currency valor = T(valorNota("TOTAL_DOC") - valorNota("MEVALORSERVICO") - frete);
            if (opcoes.SomarDescontoValor)
                valor += T(valorNota("DESCONTO_GERAL"));
            definir("VALOR_CONTABIL", valor);
        }

        // 15. Other IPI: what the value holds beyond the IPI base and value.
        if (natureza->enquadramentoIPI == u"O")
            definir("OUTRAS_IPI", moeda("VALOR_CONTABIL") - moeda("BASE_CALCULO_IPI") - moeda("VALOR_IPI"));

        // 16. An exit's accounting history.
        if (tipo == u"S")
            definir("FMHISTORICO", frame::dmCtb->RetornaLFHistoricoContabil(
                                       campo("CODIGO").asString(), campo("OPERACAO").asString(),
                                       campo("EMITENTE").asString(), campo("NUMERO_DOCUMENTO").asString()));

        // 17. A nature with only the value, or with no value.
        if (natureza->valorContabil == u"A") {
            for (const char* c : {"ALIQ_ICMS", "ALIQ_IPI", "BASE_CALCULO", "BASE_CALCULO_IPI", "ISENTO_IPI", "OUTRAS_IPI",
                                  "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO", "VALOR_IPI", "VL_ICMS", "VL_ISENTO",
                                  "VL_OUTRAS"})
                definir(c, 0);
        } else if (natureza->valorContabil == u"S") {
            definir("VALOR_CONTABIL", 0);
        }

        // 18. The IPI kept out of the exempt and other amounts.
        const Currency valorIPI = moeda("VALOR_IPI");
        if (ug::dmGlobal->IpiLivroFiscal() == u"I" && positivo(valorIPI) &&
            daOperacao("OFENQUADRAICMS", chave.operacao) == u"M") {
            if (positivo(moeda("VL_ISENTO")))
                definir("VL_ISENTO", T(moeda("VL_ISENTO") - valorIPI));
            if (positivo(moeda("VL_OUTRAS")))
                definir("VL_OUTRAS", T(moeda("VL_OUTRAS") - valorIPI));
        }

        // 19. The operation's classification.
        VerificaEnquadramentoOperacao(campo("OPERACAO").asString(), nota);
        if (ug::dmGlobal->bDetectarErroSQL)
            ui::msg::plain(QStringLiteral("VC ") + campo("VALOR_CONTABIL").displayText() + QStringLiteral("\nBC ICMS")
                           + campo("BASE_CALCULO").displayText() + QStringLiteral("\nV IPI ")
                           + campo("VALOR_IPI").displayText());

        // 20. Other or exempt ICMS: the value beyond the base and the IPI.
        const Currency resto = moeda("VALOR_CONTABIL") - moeda("BASE_CALCULO") - moeda("VALOR_IPI");
        if (natureza->outrasSomasICMS == u"T")
            definir("VL_OUTRAS", resto);
        else if (natureza->outrasSomasICMS == u"U")
            definir("VL_ISENTO", resto);

        // 21. The credit a simplified-regime supplier grants.
        if (const Currency credito = valorNota("MEICMSCREDITOVALOR"); positivo(credito)) {
            // The credit is the invoice's own, not the rate over the value.
            db::DetachedHandler<db::Field::Event> aliquota(campo("ALIQ_ICMS").onValidate);
            db::DetachedHandler<db::Field::Event> base(campo("BASE_CALCULO").onValidate);
            definir("VL_ICMS", credito);
            definir("ALIQ_ICMS", valorNota("MEICMSCREDITOPERC"));
            definir("BASE_CALCULO", moeda("VALOR_CONTABIL"));
        }

        // 22, 23. The line and its items as one unit: a link that fails undoes this line alone.
        if (!GravarLinhaVinculada(chave, opcoes, Rotina))
            return;
        VincularTitulos(nota, titulos);
        ug::dmGlobal->IBTransaction1().commitRetaining();
        documento.commit();
        m_notaProdutos = chave;
        m_tipoProdutos = tipo;
    } catch (...) {
        // A line stopped half-way is dropped, as the run's end would drop it.
        if (lf.isEditing())
            lf.cancel();
        throw;
    }
}

void ConversorClassico::ConversaoServicos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes,
                                          bool temProdutos)
{
    const LinhaDataSet nota(quMovimento);
    const ChaveNota chave = ChaveDaNota(nota);
    db::Query& iss = frame::dmCtb->quLFMovISS;
    auto campo = [&](const char* nome) -> db::Field& { return iss.fieldByName(QLatin1String(nome)); };
    auto definir = [&](const char* nome, const db::Value& v) { campo(nome).setValue(v); };
    auto valorNota = [&](const char* nome) { return nota.moeda(QLatin1String(nome)); };

    try {
        // The line and the lines it replaces are one unit, as the goods line's.
        db::UnitOfWork documento(ug::dmGlobal->IBTransaction1());
        // 1. The service line of this invoice, edited again; else a new one.
        const int existente = linhaExistente(chave, chave.serie, std::nullopt, true);
        const SerieLivro livro = SerieDoLivro(nota);
        const int produtos = linhaExistente(chave, livro.serie, livro.serieNFe, false);
        QString titulos = SubstituirLinhasDaNota(nota, {existente, produtos});
        ug::CarregaLFMovimento(existente, QStringLiteral("ISS"));
        if (existente > 0 && !iss.isEmpty())
            iss.edit();
        else
            iss.append();

        // 2. The columns, in this order: the operation typed first gives the CFOP
        // and tells the emitter's rule which register to look in.
        campo("OPERACAO").setText(chave.operacao);
        definir("FILIAL", chave.local);
        definir("NUMERO_DOCUMENTO", chave.documento);
        definir("BASE_CALCULO", valorNota("MEVALORSERVICO"));
        definir("VALOR_CONTABIL", valorNota("MEVALORSERVICO"));
        definir("VL_ICMS", valorNota("METOTALISSQN"));
        definir("DATA_DOC_FIS", nota.valor(QStringLiteral("DATA")));
        definir("DATA_MOV_ENT", nota.valor(QStringLiteral("DATA")));
        definir("SERIE", chave.serie);
        definir("EMITENTE", chave.emitente);
        definir("ESTADO", ug::dmGlobal->UFPadrao());
        if (cancelada(nota))
            definir("TIPO_MOVIMENTO_ESC", QStringLiteral("C"));

        // 3. An entry's goods line carries the value: the service line none.
        const bool entradaComProdutos =
            m_tipoProdutos == u"E" && m_notaProdutos.documento == chave.documento &&
            m_notaProdutos.emitente == chave.emitente && m_notaProdutos.serie == chave.serie &&
            m_notaProdutos.operacao == chave.operacao && m_notaProdutos.local == chave.local &&
            (positivo(valorNota("TOTAL_PRODUTOS")) || positivo(valorNota("TOTAL_ICMS")) ||
             positivo(valorNota("TOTAL_IPI")));
        if (entradaComProdutos) {
            definir("BASE_CALCULO", 0);
            definir("VALOR_CONTABIL", 0);
        } else {
            definir("VALOR_CONTABIL", T(valorNota("MEVALORSERVICO")));
            definir("BASE_CALCULO", T(campo("VALOR_CONTABIL").asCurrency()));
        }

        // 4. The discount, on a services-only invoice.
        if (opcoes.SomarDescontoValor && !temProdutos)
            definir("VALOR_CONTABIL", campo("VALOR_CONTABIL").asCurrency() + valorNota("DESCONTO_GERAL"));

        // 5. Cancelled. A line an earlier run marked "C" for an invoice no longer
        // cancelled is cleared, so that posting gives it its nature's kind again.
        if (cancelada(nota))
            definir("TIPO_MOVIMENTO_ESC", QStringLiteral("C"));
        else if (campo("TIPO_MOVIMENTO_ESC").asString().trimmed() == u"C")
            campo("TIPO_MOVIMENTO_ESC").clear();
        definir("FMCODSITUACAO", SituacaoNota(nota));

        // 6. The account the data module stores on posting, given before the check so
        // that a new line passes it as an earlier one does; then the post.
        definir("CODIGO_CONTABIL", nota.valor(QStringLiteral("CTA_CONTABIL")));
        // The titles of the lines replaced, else those the invoice's goods line took
        // of the lines it replaced; the post commits, so the line carries them as
        // it is written.
        if (titulos.isEmpty() && produtos > 0)
            titulos = ug::CarregaDado(QStringLiteral("CRCODIGO"), QStringLiteral("ALFM2001"),
                                      QStringLiteral("where CODIGO = :c"), {{QStringLiteral("c"), produtos}})
                          .trimmed();
        if (!titulos.isEmpty() && campo("CRCODIGO").asString().trimmed().isEmpty())
            definir("CRCODIGO", titulos);
        LFConversaoValidacaoCorrente(iss, opcoes);
        iss.post();
        documento.commit();
        iss.close();
    } catch (...) {
        if (iss.isEditing())
            iss.cancel();
        iss.close();
        throw;
    }
}

}  // namespace ctb::fiscal_conversion
