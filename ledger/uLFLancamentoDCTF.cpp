#include "uLFLancamentoDCTF.h"

#include "DbGrid.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"

#include <QVBoxLayout>

namespace ctb::ledger {

ui::FormVar<TfmLFLancamentoDCTF> fmLFLancamentoDCTF;

namespace {
struct Coluna {
    const char* field;
    int width;  // 0: from the field
    bool pickList;
};
const Coluna Colunas[] = {
    {"EDCODIGO", 0, false},        {"EDTIPO", 59, false},           {"EDDATA", 0, false},
    {"EDSITUACAO", 173, true},     {"EDGRUPO", 167, true},          {"EDRECEITACODIGO", 82, false},
    {"EDPERIODO", 110, true},      {"EDDATAAPURACAO", 83, false},   {"EDCNPJDARF", 0, false},
    {"EDNUMREFERENCIA", 102, false}, {"EDVALOR", 0, false},         {"EDVALORMULTA", 0, false},
    {"EDVALORJUROS", 0, false},    {"EDVALORCOMPENSACAO", 104, false}, {"EDVALORDEBITOPAGO", 94, false},
    {"EDPAGOMAIOR", 0, false},     {"EDFORMALIZA", 252, true},      {"EDPERDCOMP", 159, false},
    {"EDMEDIDAJUDICIAL", 209, true}, {"EDCIDADE", 130, false},      {"EDUF", 50, false},
    {"EDTIPOCREDITO", 300, true},
};
}  // namespace

TfmLFLancamentoDCTF::TfmLFLancamentoDCTF() : Form(QStringLiteral("fmLFLancamentoDCTF"))
{
    setCaption(QStringLiteral("Lançamentos DCTF"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setFormWindowState(ui::WindowState::Maximized);
    setDefaultCloseAction(ui::CloseAction::Free);

    db::Query& q = frame::dmCtb->quLFLancDCTF;
    dsLancDCFT.setDataSet(&q);
    dbgdLFLancamentoDCTF = new ui::DbGrid(QStringLiteral("dbgdLFLancamentoDCTF"), this);
    dbgdLFLancamentoDCTF->setDataSource(&dsLancDCFT);
    for (const auto& c : Colunas) {
        auto& col = dbgdLFLancamentoDCTF->addColumn(QString::fromLatin1(c.field));
        if (c.width > 0)
            col.setWidth(c.width);
        if (c.pickList)
            col.setPickList(frame::TabelaCodigosDCTF(col.fieldName()));
    }
    dbgdLFLancamentoDCTF->column(0).setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
    dbgdLFLancamentoDCTF->column(1).setPickList(
        {QStringLiteral("R10"), QStringLiteral("R11"), QStringLiteral("R12"), QStringLiteral("R13"), QStringLiteral("R14"),
         QStringLiteral("R15"), QStringLiteral("R16")});
    ug::AnexarPuGeral(*dbgdLFLancamentoDCTF);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(dbgdLFLancamentoDCTF);

    dbgdLFLancamentoDCTF->OnEditButtonClick = [this] { dbgdLFLancamentoDCTFEditButtonClick(); };
    dbgdLFLancamentoDCTF->OnTitleClick = [this](int column) { ug::OrdenarPorColuna(*dbgdLFLancamentoDCTF, column); };
    OnCreate = [&q] { q.open(); };
    OnShow = [this] {
        ug::CarregarConfiguracaoJanela(*this);
        ug::SalvarConfiguracaoDBGrid(*dbgdLFLancamentoDCTF, true);
    };
    OnCloseQuery = [&q](bool& canClose) { canClose = ug::SalvarAntesDeFechar(q); };
    OnClose = [this, &q](ui::CloseAction&) {
        ug::SalvarConfiguracaoJanela(*this);
        ug::SalvarConfiguracaoDBGrid(*dbgdLFLancamentoDCTF, false);
        q.close();
    };
}

TfmLFLancamentoDCTF::~TfmLFLancamentoDCTF() { dbgdLFLancamentoDCTF->setDataSource(nullptr); }

void TfmLFLancamentoDCTF::dbgdLFLancamentoDCTFEditButtonClick()
{
    db::Query& q = frame::dmCtb->quLFLancDCTF;
    ug::SalvarAlteracoes(q);
    QString codigo, unused2, unused3;
    if (ug::SelecionaPesquisaGeral(75, codigo, unused2, unused3, QStringLiteral("EdCodigo")))
        q.locate(QStringLiteral("Edcodigo"), {codigo.toLongLong()});
}

}  // namespace ctb::ledger
