#include "PesquisaGeral.h"

#include "Controls.h"
#include "Messages.h"
#include "Modulos.h"
#include "TavoCtb70.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The kinds by name, in the order of their values.
const char* const nomesTipos[] = {
#define CTB_NOME_TIPO(nome) #nome,
    CTB_TIPOS_PESQUISA(CTB_NOME_TIPO)
#undef CTB_NOME_TIPO
};

class PedidoPesquisaGeral : public ctb::ui::Form {
public:
    PedidoPesquisaGeral() : Form(QStringLiteral("fmPedidoPesquisaGeral"))
    {
        setCaption(QStringLiteral("Pesquisa geral"));
        setBorderStyle(ctb::ui::BorderStyle::Dialog);
        cbTipo = new ctb::ui::ComboBox(QStringLiteral("cbTipo"), ctb::ui::ComboStyle::DropDownList, this);
        for (const char* nome : nomesTipos)
            cbTipo->addItem(QString::fromLatin1(nome));
        for (auto*& edit : campos)
            edit = new ctb::ui::Edit(QStringLiteral("edCampo%1").arg(&edit - campos), this);
        auto* ok = new ctb::ui::Button(QStringLiteral("btOK"), QStringLiteral("&OK"), this);
        ok->setDefault(true);
        ok->setModalResult(ctb::ui::ModalResult::Ok);
        auto* cancelar = new ctb::ui::Button(QStringLiteral("btCancelar"), QStringLiteral("&Cancelar"), this);
        cancelar->setModalResult(ctb::ui::ModalResult::Cancel);

        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Tipo:"), cbTipo);
        form->addRow(QStringLiteral("Campo do código:"), campos[0]);
        form->addRow(QStringLiteral("Campo da descrição:"), campos[1]);
        form->addRow(QStringLiteral("Campo extra:"), campos[2]);
        auto* botoes = new QHBoxLayout;
        botoes->addStretch();
        botoes->addWidget(ok);
        botoes->addWidget(cancelar);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(botoes);
    }

    ctb::ui::ComboBox* cbTipo;
    ctb::ui::Edit* campos[3];
};

}  // namespace

void PesquisaGeral(Modulo& contabil)
{
    using Seleciona = int(int, char*, int, char*, int, char*, int, const char*, const char*, const char*);
    auto* seleciona = contabil.simbolo<Seleciona>("SelecionaPesquisaGeralCtb");
    if (!seleciona) {
        ctb::ui::msg::error(QStringLiteral("O módulo contábil não tem a pesquisa geral."));
        return;
    }
    PedidoPesquisaGeral pedido;
    if (pedido.ShowModal() != ctb::ui::ModalResult::Ok)
        return;
    QByteArray nomes[3];
    for (int i = 0; i < 3; ++i)
        nomes[i] = pedido.campos[i]->text().trimmed().toUtf8();
    char valores[3][512] = {};
    if (!seleciona(pedido.cbTipo->currentIndex(), valores[0], sizeof valores[0], valores[1], sizeof valores[1],
                   valores[2], sizeof valores[2], nomes[0].constData(), nomes[1].constData(), nomes[2].constData())) {
        ctb::ui::msg::plain(QStringLiteral("Nenhuma escolha."));
        return;
    }
    QStringList linhas;
    for (int i = 0; i < 3; ++i)
        linhas << QString::fromUtf8(nomes[i]) + QStringLiteral(": ") + QString::fromUtf8(valores[i]);
    ctb::ui::msg::plain(linhas.join(u'\r'));
}
