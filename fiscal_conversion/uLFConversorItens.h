#pragma once
// The item-level mode "O" of the conversion window: each selected invoice goes to
// ConversaoItensPorOperacaoAliquotas. What the mode does not convert (the other
// modes, the SPED checks) goes to the converter it wraps. The transport documents
// convert here in every mode.

#include "uLFConversor.h"
#include "uLFConvItens.h"

#include <memory>

namespace ctb::fiscal_conversion {

class ConversorItens : public ConversorEncadeado {
public:
    explicit ConversorItens(std::unique_ptr<ConversorLivro> outro = std::make_unique<ConversorIndisponivel>());
    ~ConversorItens() override;

    bool ModoDisponivel(const QString& modo) const override;
    // The current invoice of the selection, as one unit.
    void ConversaoItensPorOperacaoAliquotas(const db::DataSet& quMovimento, const OpcoesConversao& opcoes,
                                            QStringList& mensagens, bool validarSPED) override;
    // The selection's current CT-e, as one unit.
    bool ConversaoItensPorOperacaoAliquotasConhecimentos(const db::DataSet& quConhecimentos,
                                                         const OpcoesConversao& opcoes,
                                                         QStringList& mensagens) override;

private:
    ConversaoNotaItens& Conversao(const OpcoesConversao& opcoes);
    ConsultasBanco m_consultas;
    // Made at the run's first invoice with the run's options, kept for the next.
    std::unique_ptr<ConversaoNotaItens> m_conversao;
};

}  // namespace ctb::fiscal_conversion
