#include "uMostraParcelamento.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Field.h"
#include "Udatamod.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ug {

TfmReceberMostraParcelamento::TfmReceberMostraParcelamento(bool receber)
    : Form(QStringLiteral("fmReceberMostraParcelamento")), dsParcelas(&dmGlobal->quParcelas)
{
    setCaption(receber ? QStringLiteral("Parcelas a Receber") : QStringLiteral("Parcelas a Pagar"));
    setKeyPreview(true);
    ctb::db::Query& q = dmGlobal->quParcelas;
    if (q.isActive()) {
        q.fieldByName(QStringLiteral("VENCIMENTO")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        q.fieldByName(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    dbgdParcelas = new ctb::ui::DbGrid(QStringLiteral("dbgdParcelas"), this);
    dbgdParcelas->setDataSource(&dsParcelas);
    dbgdParcelas->setReadOnly(true);
    dbgdParcelas->setRowSelect(true);
    for (const auto& [campo, titulo, largura] : {std::tuple{"PARCELA", "Parcela", 60},
                                                 std::tuple{"VENCIMENTO", "Vencimento", 100},
                                                 std::tuple{"VALOR", "Valor", 120}}) {
        auto& c = dbgdParcelas->addColumn(QString::fromLatin1(campo));
        c.setTitle(QString::fromLatin1(titulo));
        c.setWidth(largura);
    }
    bbFechar = new ctb::ui::Button(QStringLiteral("bbFechar"), QStringLiteral("&Fechar"), this);
    bbFechar->OnClick = [this] { setModalResult(ctb::ui::ModalResult::Close); };
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bbFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgdParcelas, 1);
    layout->addLayout(botoes);
    resize(440, 260);  // the three columns whole, the amount's included
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            key = 0;
            setModalResult(ctb::ui::ModalResult::Cancel);
        }
    };
}

TfmReceberMostraParcelamento::~TfmReceberMostraParcelamento() { dbgdParcelas->setDataSource(nullptr); }

}  // namespace ug
