#pragma once
// A converter that records each call with the document it was given, for the
// driver's and the window's tests; with `gravar` set it also writes a book line
// per document, as a converter does, for a second attachment to see.
#include "Connection.h"
#include "Field.h"
#include "Udatamod.h"
#include "uLFConv.h"
#include "uLFConversor.h"

#include <functional>

class ConversorGravador : public ctb::fiscal_conversion::ConversorLivro {
public:
    QStringList chamadas;
    QStringList modos = {"", "S", "O"};
    QStringList mensagensO;    // what the item-level converter adds
    QStringList mensagensSPED; // what the checks find
    QStringList mensagensCTe;  // what the transport documents' converter adds
    bool gravar = false;
    std::function<void()> depoisDeCadaDocumento;  // what the user does meanwhile

    bool ModoDisponivel(const QString& modo) const override { return modos.contains(modo); }
    void VerificarSPED(ctb::db::DataSet&, const ctb::fiscal_conversion::FiltroConversao&, const QString& modo,
                       QStringList& mensagens) override
    {
        chamadas << "SPED " + modo;
        mensagens << mensagensSPED;
    }
    void ConversaoProdutos(const ctb::db::DataSet& q, const ctb::fiscal_conversion::OpcoesConversao&) override
    {
        chamar("P " + doc(q), q);
    }
    void ConversaoServicos(const ctb::db::DataSet& q, const ctb::fiscal_conversion::OpcoesConversao&,
                           bool temProdutos) override
    {
        chamar(QString("S %1 %2").arg(doc(q), temProdutos ? "com produtos" : "sem produtos"), q);
    }
    void ConversaoProdutosCFOPItem(const ctb::db::DataSet& q, const ctb::fiscal_conversion::OpcoesConversao&) override
    {
        chamar("CFOP " + doc(q), q);
    }
    void ConversaoItensPorOperacaoAliquotas(const ctb::db::DataSet& q, const ctb::fiscal_conversion::OpcoesConversao&,
                                            QStringList& mensagens, bool validarSPED) override
    {
        chamar(QString("O %1 %2").arg(doc(q), validarSPED ? "SPED" : "sem SPED"), q);
        mensagens << mensagensO;
    }
    bool ConversaoItensPorOperacaoAliquotasConhecimentos(const ctb::db::DataSet& q,
                                                         const ctb::fiscal_conversion::OpcoesConversao&,
                                                         QStringList& mensagens) override
    {
        chamadas << "CT-e " + q.fieldByName("TCNUMERO").asString();
        mensagens << mensagensCTe;
        return mensagensCTe.isEmpty();
    }
    static QString doc(const ctb::db::DataSet& q) { return q.fieldByName("DOCUMENTO").asString(); }

private:
    void chamar(const QString& chamada, const ctb::db::DataSet& q)
    {
        chamadas << chamada;
        if (gravar)
            ug::dmGlobal->Database1.execute(
                "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, SERIE, FILIAL, IAUX2) "
                "values (gen_id(GEN_FMCODIGO, 1), :d, :s, :f, 1)",
                {{"d", doc(q)}, {"s", q.fieldByName("SERIE_DOC").value()}, {"f", q.fieldByName("LOCAL_DOC").value()}});
        if (depoisDeCadaDocumento)
            depoisDeCadaDocumento();
    }
};
