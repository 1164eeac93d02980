/*
 * Derives what the books say about a document beyond its tax split: amounts cleared because a
 * related invoice exists, service or product content, species, series, situation code and
 * observation text. The functions are independent of one another and keep no state; whatever they
 * need about other invoices or items comes from the ConsultasConversao passed in.
 * VendaEntregaFutura changes the caller's amounts in place, while the others only return a result.
 */
#include "uLFDocumentoItem.h"

#include "PtBr.h"
#include "Udatamod.h"
#include "uLog.h"
#include "uValores.h"

namespace ctb::fiscal_conversion {

namespace {

// The comparison is exact, so the codes must arrive with five characters and the leading zero:
// "05922" matches, "5922" does not.
bool umDe(const QString& cfop, std::initializer_list<const char*> cfops)
{
    for (const char* c : cfops)
        if (cfop == QLatin1String(c))
            return true;
    return false;
}

QString data(const QDate& d) { return ptbr::formatDate(d, QStringLiteral("dd/mm/yyyy")); }

QString moeda(Currency v) { return ptbr::formatNumber(v, QStringLiteral("###,###,##0.00")); }

}  // namespace

// One if/else chain picks the rule from the CFOP and from the key that rule needs. The CFOP lists
// do not overlap, so at most one rule runs. The first rule searches by the invoice's own key, the
// next three by the key it refers to, and the coupon rule through its items.
void VendaEntregaFutura(ConsultasConversao& consultas, const LinhaConversao& nota, ValoresEntregaFutura& v,
                        QString& observacao)
{
    const QString marca = QStringLiteral("[VendaEntregaFutura]");
    auto log = [&](const QString& texto) { ug::Log(marca, texto); };
    observacao.clear();
    v.valorContabilGerencial = Currency();

    const QString cfop = nota.texto("COD_NATUREZA");
    const QString chave = nota.texto("MENFEIDNOTA");
    const QString referente = nota.texto("MENFEIDNOTAREFERENTE");
    auto zerarICMS = [&] { v.icmsBase = v.icmsValor = v.icmsIsento = v.icmsOutras = Currency(); };
    // The managerial value is left out here on purpose of the split: only the consignment and
    // 05104/06104 rule gives it a value other than zero.
    auto zerarIPIeContabil = [&] { v.valorContabil = v.ipiBase = v.ipiValor = Currency(); };
    const QString zeraIPI = QStringLiteral("Achou nota referente vai zerar: Base e valor de IPI e Valor Contabil");
    const QString zeraTudo = QStringLiteral(
        "Achou nota referente vai zerar: Base e valor de ICMS, Isentas e outras, Base e valor de IPI e Valor Contabil");
    // Rules 2 to 5 read the invoice the referenced key names; it counts when it has a number.
    auto referida = [&](const QString& titulo = {}) {
        // A row that comes back without a document number is treated like no row, because the
        // notes below are built around that number.
        std::optional<NotaReferida> r = consultas.NotaDaChave(referente, titulo);
        return r && !r->documento.isEmpty() ? r : std::nullopt;
    };

    if (umDe(cfop, {"05922", "06922"}) && !chave.isEmpty()) {
        log(QStringLiteral("CFOP 05922 ou 06922 com MENFEIDNOTA"));
        // This lookup runs the other way from the rest: it counts the invoices that refer to this
        // one. Only the ICMS amounts are cleared, so the accounting value and the IPI stay as
        // passed.
        if (consultas.NotasQueReferem(chave) > 0) {
            log(QStringLiteral("Achou nota referente vai zerar: Base e valor de ICMS, Isentas e outras"));
            zerarICMS();
            observacao = QStringLiteral("VENDA ENTREGA FUTURA.");
        }
    } else if (umDe(cfop, {"05116", "06116"}) && !referente.isEmpty()) {
        log(QStringLiteral("CFOP 05116 ou 06116 com MENFEIDNOTAREFERENTE"));
        if (const auto r = referida()) {
            log(zeraIPI);
            zerarIPIeContabil();
            observacao = QStringLiteral("REMESSA REFERENTE NF Nº ") + r->documento + QStringLiteral(" EMITIDA EM ") +
                         data(r->data);
        }
    } else if (umDe(cfop, {"01117", "05117", "06117"}) && !referente.isEmpty()) {
        log(QStringLiteral("CFOP 01117, 05117 ou 06117 com MENFEIDNOTAREFERENTE"));
        if (const auto r = referida(QStringLiteral("REMESSA REFERENTE NF"))) {
            log(zeraIPI);
            zerarIPIeContabil();
            observacao = QStringLiteral("REMESSA REFERENTE NF Nº ") + r->documento + QStringLiteral(" EMITIDA EM ") +
                         data(r->data);
        }
    } else if (umDe(cfop, {"05114", "06114", "05104", "06104"}) && !referente.isEmpty()) {
        // Both CFOP pairs clear the same amounts; this flag only chooses the wording of the trace
        // and of the note.
        const bool consignacao = umDe(cfop, {"05114", "06114"});
        log(consignacao ? QStringLiteral("CFOP 05114 ou 06114 com MENFEIDNOTAREFERENTE")
                        : QStringLiteral("CFOP 05104 ou 06104 com MENFEIDNOTAREFERENTE"));
        if (const auto r = referida()) {
            log(zeraTudo);
            // Must come before the zeroing, which would otherwise copy a zero. With an accounting
            // value of 1,000.00 the managerial value ends at 1,000.00 and the accounting value at
            // 0.
            v.valorContabilGerencial = v.valorContabil;
            zerarIPIeContabil();
            zerarICMS();
            observacao = (consignacao ? QStringLiteral("VENDA EM CONSIGNAÇÃO REFERENTE NF Nº ")
                                      : QStringLiteral("REFERENTE NF Nº ")) +
                         r->documento + QStringLiteral(" EMITIDA EM ") + data(r->data) + QStringLiteral(" VALOR ") +
                         TextoValor(r->total);
        }
    } else if (umDe(cfop, {"05929", "06929"})) {
        log(QStringLiteral("CFOP 05929 ou 06929: referência dos itens"));
        // No electronic key is tested for this rule: the coupon is looked up from the invoice's
        // own key fields. Unlike the rule above, the managerial value stays at 0.
        const auto r = consultas.NotaDoPrimeiroItem(ChaveDaNota(nota));
        if (r && !r->documento.isEmpty()) {
            log(zeraTudo);
            zerarIPIeContabil();
            zerarICMS();
            observacao = QStringLiteral("REFERENTE CUPOM Nº ") + r->documento + QStringLiteral(" EMITIDO EM ") +
                         data(r->data) + QStringLiteral(" VALOR ") + TextoValor(r->total);
        }
    }
    // These two traces are written even when no rule applied; the note is then empty and the
    // accounting value is the one passed in.
    log(QStringLiteral("Observação:") + observacao);
    log(QStringLiteral("Valor Contábil:") + TextoValor(v.valorContabil.toScaled()));
}

namespace {

// Common body of the two checks below; `servicos` selects which kind of item is counted. An
// invoice with both kinds answers true to both checks.
bool possui(ConsultasConversao& consultas, const ChaveNota& nota, bool servicos, const QString& marca)
{
    ug::Log(marca, QStringLiteral("***INICIO"));
    const bool resultado = consultas.ItensDaNota(nota, servicos) > 0;
    ug::Log(marca, QStringLiteral("Resultado: ") + (resultado ? QStringLiteral("True") : QStringLiteral("False")));
    ug::Log(marca, QStringLiteral("***FIM"));
    return resultado;
}

}  // namespace

bool VerificaNFPossuiServico(ConsultasConversao& consultas, const ChaveNota& nota)
{
    return possui(consultas, nota, true, QStringLiteral("[VerificaNFPossuiServico]"));
}

bool VerificaNFPossuiProduto(ConsultasConversao& consultas, const ChaveNota& nota)
{
    return possui(consultas, nota, false, QStringLiteral("[VerificaNFPossuiProduto]"));
}

QString RetornaEspecieDocumento(const QString& serie, const QString& modelo)
{
    try {
        // The series is tested before the model, so an electronic series gives "55" even with
        // model "57".
        if (ug::SerieNFe(serie))
            return QStringLiteral("55");
        const QString m = modelo.trimmed();
        // The model is compared as text after trimming: "08" gives "CTR", but "8" falls through to
        // "NF".
        if (serie.trimmed().toUpper() == u"CN" || m == u"08" || m == u"57")
            return QStringLiteral("CTR");
        return QStringLiteral("NF");
    } catch (const std::exception&) {
        return {};
    }
}

QString RetornaSerieLivroFiscal(const QString& serie)
{
    try {
        if (ug::SerieNFe(serie))
            return QStringLiteral("01");
        if (serie.trimmed().toUpper() == u"CN")
            return QStringLiteral("U");
        // Trimming served only the comparison; the series goes back with its blanks and letter
        // case as received.
        return serie;
    } catch (const std::exception&) {
        return {};
    }
}

// Cancellation is decided first, then denial, then the mode. Flags and mode are trimmed and
// upper-cased before comparing, so " s " counts as "S".
QString RetornaCodigoSituacaoDocumento(const QString& cancelado, const QString& modo, const QString& denegado,
                                       const QString& chaveReferente, const QString& notaAvulsa)
{
    const QString m = modo.trimmed().toUpper();
    const bool negada = denegado.trimmed().toUpper() == u"S";
    QString codigo;
    if (cancelado.trimmed().toUpper() != u"S") {
        // The order of the tests sets the precedence. Mode "C" on a denied invoice gives "04", not
        // "06". Mode "A" without a referenced key matches nothing and leaves the code blank, which
        // ends as "00".
        if (m == u"N" && !negada)
            codigo = QStringLiteral("00");
        else if (m == u"A" && !chaveReferente.trimmed().isEmpty() && !negada)
            codigo = QStringLiteral("03");
        else if (negada)
            codigo = QStringLiteral("04");
        else if (m == u"C")
            codigo = QStringLiteral("06");
        else if (m == u"R" || m == u"V")
            codigo = QStringLiteral("08");
        // Stands outside the chain so that it overwrites whatever was chosen above, "04" included.
        if (notaAvulsa.trimmed().toUpper() == u"S")
            codigo = QStringLiteral("08");
    } else {
        // For a cancelled invoice the mode and the loose-note flag have no say; only denial
        // changes the code.
        codigo = negada ? QStringLiteral("04") : QStringLiteral("02");
    }
    return codigo.isEmpty() ? QStringLiteral("00") : codigo;
}

// Builds the text piece by piece, each bringing its own separator: "\r" opens a new line, while
// the substitution texts start with a space and continue the current one. The result can therefore
// be appended directly to an existing observation.
QString RetornaObservacaoDocumento(ConsultasConversao& consultas, const LinhaConversao& linha,
                                   const LinhaConversao& nota, const QString& sObservacaoReferencia)
{
    try {
        QString texto;
        // Truncating before the test keeps out amounts under one cent: 0.0099 counts as zero and
        // writes nothing. The base is printed only together with a value.
        if (ug::Trunc2Casas(linha.moeda("FMITICMSSTVALOR")) > Currency())
            texto += QStringLiteral("\rBase  ST R$ ") + moeda(linha.moeda("FMITICMSSTBASE")) +
                     QStringLiteral("\rValor ST R$ ") + moeda(linha.moeda("FMITICMSSTVALOR"));
        if (ug::Trunc2Casas(linha.moeda("IPI_VALOROBS")) > Currency())
            texto += QStringLiteral("\rValor IPI R$ ") + moeda(linha.moeda("IPI_VALOROBS"));
        if (ug::SerieNFSe(nota.texto("SERIE_DOC"))) {
            const QString referente = nota.texto("MENFEIDNOTAREFERENTE");
            const QString chave = nota.texto("MENFEIDNOTA");
            // Here the invoice is itself the substitute and names the one it replaces. Otherwise
            // its own key is used to look for an invoice that replaces it.
            if (nota.codigo("MEMODO") == u"S" && !referente.isEmpty()) {
                texto += QStringLiteral(" Substituta à NF ") + referente;
            } else if (!chave.isEmpty()) {
                // A blank key would take any invoice that refers to none as the substitute.
                const auto substituta = consultas.NotaQueReferencia(chave);
                // Being referred to is not enough: the other invoice must have mode "S", or no
                // text is added.
                if (substituta && substituta->modo.trimmed().toUpper() == u"S")
                    texto += QStringLiteral(" Substituída pela NF ") + substituta->chave.trimmed();
            }
        }
        if (!sObservacaoReferencia.trimmed().isEmpty())
            texto += u'\r' + sObservacaoReferencia;
        return texto;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace ctb::fiscal_conversion
