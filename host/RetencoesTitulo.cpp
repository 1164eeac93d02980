#include "RetencoesTitulo.h"

#include "Controls.h"
#include "Messages.h"
#include "Modulos.h"
#include "PtBr.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Posicionar = int(const char*, const char*, const char*, const char*, const char*);
using Documento = void(const char*, const char*, const char*, const char*, const char*);
using Total = int64_t(const char*, const char*, const char*, const char*, const char*);

}  // namespace

RetencoesTitulo::RetencoesTitulo(Modulo& base, Modulo& contabil)
    : Form(QStringLiteral("fmRetencoesTitulo")), m_base(base), m_contabil(contabil)
{
    setCaption(QStringLiteral("Retenções de um título"));
    setBorderStyle(ctb::ui::BorderStyle::Dialog);
    setPosition(ctb::ui::Position::ScreenCenter);

    cbTipo = new ctb::ui::ComboBox(QStringLiteral("cbTipo"), ctb::ui::ComboStyle::DropDownList, this);
    cbTipo->addItems({QStringLiteral("Pagar"), QStringLiteral("Receber")});
    edFilial = new ctb::ui::Edit(QStringLiteral("edFilial"), this);
    edNumero = new ctb::ui::Edit(QStringLiteral("edNumero"), this);
    edEmitente = new ctb::ui::Edit(QStringLiteral("edEmitente"), this);
    edSequencia = new ctb::ui::Edit(QStringLiteral("edSequencia"), this);
    edFilial->setMaxLength(2);
    edNumero->setMaxLength(7);
    edEmitente->setMaxLength(5);
    edSequencia->setMaxLength(2);
    lbTotal = new ctb::ui::Label(QStringLiteral("lbTotal"), QString(), this);
    btRetencoes = new ctb::ui::Button(QStringLiteral("btRetencoes"), QStringLiteral("&Retenções"), this);
    btGerar = new ctb::ui::Button(QStringLiteral("btGerar"), QStringLiteral("&Gerar títulos"), this);
    btFechar = new ctb::ui::Button(QStringLiteral("btFechar"), QStringLiteral("&Fechar"), this);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Título a:"), cbTipo);
    campos->addRow(QStringLiteral("Filial:"), edFilial);
    campos->addRow(QStringLiteral("Número:"), edNumero);
    campos->addRow(QStringLiteral("Fornecedor ou cliente:"), edEmitente);
    campos->addRow(QStringLiteral("Sequência:"), edSequencia);
    campos->addRow(QStringLiteral("Total retido:"), lbTotal);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btRetencoes);
    botoes->addWidget(btGerar);
    botoes->addWidget(btFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    btRetencoes->OnClick = [this] { retencoes(); };
    btGerar->OnClick = [this] { gerar(); };
    btFechar->OnClick = [this] { Close(); };
    const bool exportado = m_base.simbolo<Posicionar>("UgPosicionarTitulo")
                           && m_contabil.simbolo<Documento>("LFAbrirRetencaoConta")
                           && m_contabil.simbolo<Total>("LFRetornaValorRetidoImposto")
                           && m_contabil.simbolo<void()>("LFGerarContaRetencaoCorrente");
    btRetencoes->setEnabled(exportado);
    btGerar->setEnabled(exportado);
}

QByteArray RetencoesTitulo::tipo() const
{
    return cbTipo->currentIndex() == 1 ? QByteArray("R") : QByteArray("P");
}

bool RetencoesTitulo::posicionar()
{
    const QByteArray filial = edFilial->text().toUtf8(), numero = edNumero->text().toUtf8(),
                     emitente = edEmitente->text().toUtf8(), sequencia = edSequencia->text().toUtf8();
    if (m_base.simbolo<Posicionar>("UgPosicionarTitulo")(tipo().constData(), filial.constData(), numero.constData(),
                                                          emitente.constData(), sequencia.constData())
        == 0)
        return true;
    ctb::ui::msg::error(QString::fromUtf8(m_base.simbolo<const char*()>("UgUltimoErro")()));
    return false;
}

void RetencoesTitulo::retencoes()
{
    if (!posicionar())
        return;
    // The module's arguments: document, emitter, sequence, branch, kind.
    const QByteArray numero = edNumero->text().toUtf8(), emitente = edEmitente->text().toUtf8(),
                     sequencia = edSequencia->text().toUtf8(), filial = edFilial->text().toUtf8();
    m_contabil.simbolo<Documento>("LFAbrirRetencaoConta")(numero.constData(), emitente.constData(),
                                                          sequencia.constData(), filial.constData(), tipo().constData());
    const int64_t total = m_contabil.simbolo<Total>("LFRetornaValorRetidoImposto")(
        numero.constData(), emitente.constData(), sequencia.constData(), filial.constData(), tipo().constData());
    lbTotal->setText(ctb::ptbr::formatNumber(ctb::Currency::fromRaw(total), QStringLiteral("###,###,##0.00")));
}

void RetencoesTitulo::gerar()
{
    if (posicionar())
        m_contabil.simbolo<void()>("LFGerarContaRetencaoCorrente")();
}
