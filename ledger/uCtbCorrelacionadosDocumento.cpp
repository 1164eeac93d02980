// The correlated window for one document of the suite: modal, with the
// document's default account, returning the group written or loaded.

#include "uCtbLancamentoCorrelacionados.h"

#include "Controls.h"
#include "Guard.h"
#include "uControlesJanela.h"
#include "uDados.h"

#include <QSplitter>
#include <memory>

namespace ctb::ledger {

void TfmCtbLancamentoCorrelacionados::modoDocumento()
{
    m_documento = true;
    paPesqLctos->hide();
    SplitterV->handle(1)->hide();
    btPesquisar->setEnabled(false);
    btExcluir->setEnabled(false);
}

namespace {

// The ledger account a document's participant carries: the supplier's for an
// entry, the operation's for an exit; 0 when none.
int ContaPadrao(const QString& participante, const QString& operacao, const QString& tipoMovimento)
{
    if (participante.trimmed().isEmpty())
        return 0;
    QString conta;
    // Codes are five characters: a longer one names no row.
    if (tipoMovimento == u"E" && participante.size() <= 5)
        conta = ug::CarregaDado(QStringLiteral("FCTACTB"), QStringLiteral("AUGC0501"), QStringLiteral("where FCOD = :cod"),
                                {{QStringLiteral("cod"), participante}});
    else if (tipoMovimento == u"S" && operacao.size() <= 5)
        conta = ug::CarregaDado(QStringLiteral("CTA_CONTABIL"), QStringLiteral("AFVC0901"),
                                QStringLiteral("where COD_OP = :cod"), {{QStringLiteral("cod"), operacao}});
    bool inteiro = false;
    const int codigo = conta.trimmed().toInt(&inteiro);
    return inteiro && codigo > 0 ? codigo : 0;
}

}  // namespace

int SelecionaCtbLancamentoDocumento(Currency, Currency valorDocumento, const QString& documento,
                                    const QString& participante, const QString& operacao, const QString& tipoMovimento,
                                    const QDate& data, int grupo)
{
    // The variable is cleared however the window ends.
    struct Limpa {
        ~Limpa() { fmCtbLancamentoCorrelacionados = nullptr; }
    } limpa;
    std::unique_ptr<TfmCtbLancamentoCorrelacionados> form(ui::createForm(fmCtbLancamentoCorrelacionados));
    form->modoDocumento();
    form->valorDocumento = valorDocumento;
    form->documento = documento;
    form->participante = participante;
    form->contaPadrao = ContaPadrao(participante, operacao, tipoMovimento);
    form->dataLancamento = data;
    if (grupo > 0)
        form->CarregarGrupo(grupo, true);
    form->ShowModal();
    // Whatever closed the window: the group the current main leg carries.
    return ChaveAtual(form->cdsCtbLctosPartida, "LCRECODIGO");
}

}  // namespace ctb::ledger
