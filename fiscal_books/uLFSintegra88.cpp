/*
 * Edits four fixed-width texts kept by the global data module for the SINTEGRA records 88. The
 * constructor loads them into the fields, Alterado compares the fields with what the module holds,
 * and Gravar hands all four back. Every way out meets the close query, which asks about unsaved
 * changes unless the save button has already set the Ok result.
 */
#include "uLFSintegra88.h"

#include "Controls.h"
#include "Udatamod.h"
#include "uMensagens.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

namespace {

// The values go in by position, so their order here must follow the structure's members. Both
// Alterado and Gravar read the fields through this function, so what is compared is exactly what
// is saved.
ug::TdmGlobal::DadosRegistro88 digitados(const TfmLFSintegra88& f)
{
    return {f.edOutraEmpresa->text(), f.edPessoa->text(), f.edContador->text(), f.edEmail->text()};
}

}  // namespace

TfmLFSintegra88::TfmLFSintegra88() : Form(QStringLiteral("fmLFSintegra88"))
{
    setCaption(QStringLiteral("Dados do Registro 88"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);
    // The form frees itself on closing, which is why EditarDadosRegistro88 has no delete.
    setDefaultCloseAction(ui::CloseAction::Free);

    using G = ug::TdmGlobal;
    const G::DadosRegistro88 dados = ug::dmGlobal->Registro88Sintegra();
    auto* campos = new QFormLayout;
    auto campo = [&](const char* nome, const char* rotulo, int largura, const QString& valor) {
        auto* e = new ui::Edit(QLatin1String(nome), this);
        // Positional text: the width keeps the line's length, so nothing is refused, only cut.
        e->setMaxLength(largura);
        e->setText(valor);
        e->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 60);
        campos->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    edOutraEmpresa = campo("edOutraEmpresa", "Outra empresa", G::LarguraOutraEmpresa88, dados.OutraEmpresa);
    edPessoa = campo("edPessoa", "Responsável", G::LarguraPessoa88, dados.Pessoa);
    edContador = campo("edContador", "Contabilista", G::LarguraContador88, dados.Contador);
    edEmail = campo("edEmail", "E-mail de contato", G::LarguraEmail88, dados.Email);

    bbGravar = new ui::Button(QStringLiteral("bbGravar"), QStringLiteral("&Gravar"), this);
    bbGravar->setDefault(true);
    bbCancelar = new ui::Button(QStringLiteral("bbCancelar"), QStringLiteral("&Cancelar"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bbGravar);
    botoes->addWidget(bbCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    // Saving comes before the Ok result, and that result is what makes the close query let the
    // window go without a question.
    bbGravar->OnClick = [this] {
        Gravar();
        setModalResult(ui::ModalResult::Ok);
    };
    // Cancelar sets no modal result, so changed fields still bring up the question below.
    bbCancelar->OnClick = [this] { Close(); };
    setClosesOnEscape(true);
    // Leaving with typed changes asks what to do with them.
    OnCloseQuery = [this](bool& podeFechar) {
        if (modalResult() == ui::ModalResult::Ok || !Alterado())
            return;
        const QString r = ug::MostraPergunta(QStringLiteral("Gravar as alterações dos dados do registro 88?"),
                                             {QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Cancelar")}, u"Não");
        // "Sim" saves and closes, "Não" closes and drops the changes, and any other answer keeps
        // the window open with the typed text intact.
        if (r == u"Sim")
            Gravar();
        else if (r != u"Não")
            podeFechar = false;
    };
}

// Reads the settings from the data module again instead of keeping a copy from the opening. The
// comparison is exact, so a change of case or one added blank counts.
bool TfmLFSintegra88::Alterado() const
{
    const auto d = digitados(*this);
    const auto g = ug::dmGlobal->Registro88Sintegra();
    return d.OutraEmpresa != g.OutraEmpresa || d.Pessoa != g.Pessoa || d.Contador != g.Contador || d.Email != g.Email;
}

void TfmLFSintegra88::Gravar() { ug::dmGlobal->GravarRegistro88Sintegra(digitados(*this)); }

void EditarDadosRegistro88()
{
    // `f` must not be used after ShowModal, as closing frees it. The caller gets no sign of
    // whether anything was saved.
    auto* f = new TfmLFSintegra88;
    f->ShowModal();
}

}  // namespace ctb::fiscal_books
