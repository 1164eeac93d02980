/*
 * Routes the selection's current document to the conversion for the chosen mode through a chain of
 * converters. ConversorDaJanela builds the chain, ExigirModo asks it whether the mode is served,
 * and ConverterDocumento picks the call. A ConversorEncadeado hands what it does not override to
 * the converter it owns, so a call travels inward until a link answers or ConversorIndisponivel
 * ends it. The SPED checks travel the same way.
 */
#include "uLFConversor.h"

#include "uLFConvCFOP.h"
#include "uLFConvClassica.h"
#include "uLFConvSPED.h"
#include "uLFConversorItens.h"

#include "Field.h"
#include "uLog.h"
#include "uMensagens.h"

namespace ctb::fiscal_conversion {

namespace {
void rastrear(const QString& texto) { ug::Log(QStringLiteral("[TfmLFConversao.bbConverterClick]"), texto); }
}  // namespace

namespace {
void modoIndisponivel() { ug::MostraAviso(QStringLiteral("Modo de conversão ainda não disponível."), true); }
}  // namespace

bool ConversorIndisponivel::ConversaoItensPorOperacaoAliquotasConhecimentos(const db::DataSet&,
                                                                             const OpcoesConversao&, QStringList&)
{
    // The transport documents convert in any mode, so ExigirModo does not cover them and the call
    // has to report for itself.
    modoIndisponivel();
    return false;
}

void ExigirModo(const ConversorLivro& conversor, const QString& modo)
{
    // Must run before ConverterDocumento, which does not ask: in an unserved mode the call would
    // end in ConversorIndisponivel's empty methods and the document would pass silently.
    if (!conversor.ModoDisponivel(modo))
        modoIndisponivel();
}

void ConverterDocumento(ConversorLivro& conversor, const QString& modo, const db::DataSet& quMovimento,
                        const OpcoesConversao& opcoes, QStringList& mensagens, bool validarSPED)
{
    // Strictly above zero: zero and negative amounts do not count.
    auto positivo = [&](const char* coluna) { return quMovimento.fieldByName(QLatin1String(coluna)).asCurrency() > Currency(); };
    if (modo == u"S") {
        rastrear(QStringLiteral("LFOPERACAOITEM=\"S\""));
        conversor.ConversaoProdutosCFOPItem(quMovimento, opcoes);
    } else if (modo == u"O") {
        rastrear(QStringLiteral("LFOPERACAOITEM=\"O\""));
        conversor.ConversaoItensPorOperacaoAliquotas(quMovimento, opcoes, mensagens, validarSPED);
        // The list is not cleared here, so entries it already held also trigger the message, which
        // comes after the conversion call.
        if (!mensagens.join(QString()).trimmed().isEmpty())
            ug::MostraAvisoExtenso(QStringLiteral("Validação dos Campos Obrigatórios na Conversão"),
                                   mensagens.join(u'\n'), true, QStringLiteral("Confirmação"));
    } else {
        rastrear(QStringLiteral("LFOPERACAOITEM<>\"S\" and LFOPERACAOITEM<>\"O\""));
        // One of the four amounts is enough. Products 100 and services 50 make both calls, the
        // second with true; services 50 alone make only the second, with false.
        if (positivo("TOTAL_PRODUTOS") || positivo("TOTAL_ICMS") || positivo("FRETE") || positivo("TOTAL_IPI"))
            conversor.ConversaoProdutos(quMovimento, opcoes);
        if (positivo("MEVALORSERVICO"))
            conversor.ConversaoServicos(quMovimento, opcoes, positivo("TOTAL_PRODUTOS"));
    }
}

std::unique_ptr<ConversorLivro> ConversorDaJanela()
{
    // Each link owns the next, so destroying the outermost frees the whole chain. Calls reach
    // ConversorItens first.
    return std::make_unique<ConversorItens>(std::make_unique<ConversorClassico>(
        std::make_unique<ConversorCFOP>(std::make_unique<ConversorIndisponivel>())));
}

void ConversorLivro::VerificarSPED(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo,
                                   QStringList& mensagens)
{
    VerificarRegrasSPED(quMovimento, filtro, modo, mensagens);
}

void ConversorEncadeado::VerificarSPED(db::DataSet& quMovimento, const FiltroConversao& filtro, const QString& modo,
                                       QStringList& mensagens)
{
    // Without this override the base version would run here and skip a wrapped converter's own
    // checks. The wrapped pointer is used untested, so it must not be null.
    m_outros->VerificarSPED(quMovimento, filtro, modo, mensagens);
}
void ConversorEncadeado::ConversaoProdutos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes)
{
    m_outros->ConversaoProdutos(quMovimento, opcoes);
}
void ConversorEncadeado::ConversaoServicos(const db::DataSet& quMovimento, const OpcoesConversao& opcoes,
                                           bool temProdutos)
{
    m_outros->ConversaoServicos(quMovimento, opcoes, temProdutos);
}
void ConversorEncadeado::ConversaoProdutosCFOPItem(const db::DataSet& quMovimento, const OpcoesConversao& opcoes)
{
    m_outros->ConversaoProdutosCFOPItem(quMovimento, opcoes);
}
void ConversorEncadeado::ConversaoItensPorOperacaoAliquotas(const db::DataSet& quMovimento,
                                                            const OpcoesConversao& opcoes, QStringList& mensagens,
                                                            bool validarSPED)
{
    m_outros->ConversaoItensPorOperacaoAliquotas(quMovimento, opcoes, mensagens, validarSPED);
}
bool ConversorEncadeado::ConversaoItensPorOperacaoAliquotasConhecimentos(const db::DataSet& quConhecimentos,
                                                                          const OpcoesConversao& opcoes,
                                                                          QStringList& mensagens)
{
    return m_outros->ConversaoItensPorOperacaoAliquotasConhecimentos(quConhecimentos, opcoes, mensagens);
}

}  // namespace ctb::fiscal_conversion
