/*
 * Hands the current invoice or transport document of a selection to the item-level conversion.
 * Both entry points wrap the dataset's row in a LinhaDataSet, fetch the working ConversaoNotaItens
 * from Conversao and call the namespace function of the same name. That object and m_consultas
 * live as long as the converter, so consecutive documents share them.
 */
#include "uLFConversorItens.h"

#include "DataSet.h"
#include "Udatamod.h"

namespace ctb::fiscal_conversion {

ConversorItens::ConversorItens(std::unique_ptr<ConversorLivro> outro) : ConversorEncadeado(std::move(outro)) {}

ConversorItens::~ConversorItens() = default;

bool ConversorItens::ModoDisponivel(const QString& modo) const
{
    return modo == u"O" || m_outros->ModoDisponivel(modo);
}

void ConversorItens::ConversaoItensPorOperacaoAliquotas(const db::DataSet& quMovimento,
                                                        const OpcoesConversao& opcoes, QStringList& mensagens,
                                                        bool validarSPED)
{
    ::ctb::fiscal_conversion::ConversaoItensPorOperacaoAliquotas(Conversao(opcoes), LinhaDataSet(quMovimento),
                                                                 mensagens, validarSPED);
}

bool ConversorItens::ConversaoItensPorOperacaoAliquotasConhecimentos(const db::DataSet& quConhecimentos,
                                                                     const OpcoesConversao& opcoes,
                                                                     QStringList& mensagens)
{
    // The full qualification is needed: inside the class the bare name finds this method first and
    // hides the namespace function.
    return ::ctb::fiscal_conversion::ConversaoItensPorOperacaoAliquotasConhecimentos(
        Conversao(opcoes), LinhaDataSet(quConhecimentos), mensagens);
}

ConversaoNotaItens& ConversorItens::Conversao(const OpcoesConversao& opcoes)
{
    // Activating a company closes its dataset; the lines take the company from it
    // (with none activated it opens on no row, and the lines stop the run).
    ug::dmGlobal->AbreEmpresa();
    const bool icmsOutrosST = opcoes.ICMSOutros == 0;
    // Either option differing from the one the object was built with forces a new one. The old
    // object dies then, so a reference from an earlier call must not be kept.
    if (!m_conversao || m_conversao->naoArredondar != opcoes.NaoArredondaValorABNT ||
        m_conversao->conversao.icmsOutrosST != icmsOutrosST)
        m_conversao = std::make_unique<ConversaoNotaItens>(m_consultas, opcoes.NaoArredondaValorABNT, icmsOutrosST);
    return *m_conversao;
}

}  // namespace ctb::fiscal_conversion
