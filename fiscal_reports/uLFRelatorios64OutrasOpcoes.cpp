#include "uLFRelatorios64OutrasOpcoes.h"

#include "Controls.h"
#include "DbGrid.h"
#include "DesignUnits.h"
#include "PtBr.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uTextos.h"

#include <QVBoxLayout>
#include <memory>

namespace ctb::fiscal_reports {

namespace {

const QString Formato = QStringLiteral("###,###,##0.00");

}  // namespace

TfmLFRelatorios64OutrasOpcoes::TfmLFRelatorios64OutrasOpcoes()
    : ui::Form(QStringLiteral("fmLFRelatorios64OutrasOpcoes")), cdsOutrasOpcoes(QStringLiteral("cdsOutrasOpcoes"))
{
    setCaption(QStringLiteral("Outras Informações"));
    setPosition(ui::Position::ScreenCenter);

    cdsOutrasOpcoes.addField(QStringLiteral("Mensagem"), db::FieldType::String, 300);
    db::Field& valor = cdsOutrasOpcoes.addField(QStringLiteral("Valor"), db::FieldType::Numeric, 18, 2);
    valor.setDisplayFormat(Formato);
    valor.setEditFormat(Formato);
    cdsOutrasOpcoes.createDataSet();
    dsOutrasOpcoes.setDataSet(&cdsOutrasOpcoes);

    dbgOutrasOpcoes = new ui::DbGrid(QStringLiteral("dbgOutrasOpcoes"), this);
    QPalette verde = dbgOutrasOpcoes->palette();
    verde.setColor(QPalette::Base, QColor(0xC0, 0xDC, 0xC0));  // light green
    dbgOutrasOpcoes->setPalette(verde);
    dbgOutrasOpcoes->setDataSource(&dsOutrasOpcoes);
    ui::GridColumn& mensagem = dbgOutrasOpcoes->addColumn(QStringLiteral("Mensagem"));
    mensagem.setTitle(QStringLiteral("Mensagem"));
    mensagem.setWidth(500);
    ui::GridColumn& coluna = dbgOutrasOpcoes->addColumn(QStringLiteral("Valor"));
    coluna.setTitle(QStringLiteral("Valor"));
    coluna.setWidth(120);
    (new QVBoxLayout(this))->addWidget(dbgOutrasOpcoes);
    // Both columns in view, as wide as the design made them on this font.
    setClientSize(ui::designToDevice(680, dbgOutrasOpcoes->font()), ui::designToDevice(320, font()));

    pmOutrasOpcoes = new ui::PopupMenu(QStringLiteral("pmOutrasOpcoes"), this);
    // A row being typed is only given up; cancelling it first would delete its
    // neighbour instead.
    pmOutrasOpcoes->addItem(QStringLiteral("miExcluir"), QStringLiteral("Excluir"), [this] {
        if (cdsOutrasOpcoes.isEditing() || !cdsOutrasOpcoes.isEmpty())
            cdsOutrasOpcoes.deleteRecord();
    });
    pmOutrasOpcoes->attachTo(dbgOutrasOpcoes);

    // Closing accepts: a row being typed is kept as leaving it would keep it. A
    // cell that refuses its text has said why once; the dialog stays open on it.
    OnCloseQuery = [this](bool& podeFechar) {
        dbgOutrasOpcoes->hideEditor();
        podeFechar = !dbgOutrasOpcoes->editorVisible() && ug::SalvarAntesDeFechar(cdsOutrasOpcoes);
    };
}

TfmLFRelatorios64OutrasOpcoes::~TfmLFRelatorios64OutrasOpcoes() { dbgOutrasOpcoes->setDataSource(nullptr); }

bool SelecionaOutrasInformacoes(std::optional<QStringList>& lstCreditos, std::optional<QStringList>& lstDebitos,
                                Currency& dTotCreditos, Currency& dTotDebitos, int iLargura)
{
    lstCreditos.reset();
    lstDebitos.reset();
    std::unique_ptr<TfmLFRelatorios64OutrasOpcoes> fm(ui::createForm<TfmLFRelatorios64OutrasOpcoes>());
    fm->ShowModal();
    db::ClientDataSet& linhas = fm->cdsOutrasOpcoes;
    linhas.first();
    lstCreditos.emplace();
    lstDebitos.emplace();
    if (ug::MostraPergunta(QStringLiteral("Deseja Listar as informações no relatório?"),
                           {QStringLiteral("Sim"), QStringLiteral("Não")},
                           ui::msg::Unanswered::stopsTheOperation())
        == u"Não")
        return true;
    for (; !linhas.eof(); linhas.next()) {
        const Currency valor = linhas.fieldByName(QStringLiteral("Valor")).asCurrency();
        const QString linha =
            ug::RetornaCampoTamanho(linhas.fieldByName(QStringLiteral("Mensagem")).asString(), QStringLiteral(" "),
                                    iLargura, false)
            + ptbr::formatNumber(valor, Formato).remove(u'-').rightJustified(21, u' ');
        if (valor > Currency()) {
            lstCreditos->append(linha);
            dTotCreditos += valor;
        } else {
            lstDebitos->append(linha);
            dTotDebitos += valor;
        }
    }
    return true;
}

}  // namespace ctb::fiscal_reports
