// The search of EPP guides of every company, behind SelecionaLFGuiaEPP.
#include "uLFGuiaEPP.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Field.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uMensagens.h"
#include "uPesquisa.h"
#include "uPesquisaCtb.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

using namespace frame;  // the shared search pieces

ui::FormVar<TfmPesquisaLFGuiaEPP> fmPesquisaLFGuiaEPP;

namespace {

const char* const Ordens[] = {"guia.efcodigo", "guia.pacodigo", "guia.egperiodo"};

const char* const Juncoes = " from ALFC26EG guia left join AUGC01PA emp on emp.PACODIGO = guia.PACODIGO "
                            "left join ALFC29EF faixa on faixa.EFCODIGO = guia.EFCODIGO";

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura;
};

}  // namespace

TfmPesquisaLFGuiaEPP::TfmPesquisaLFGuiaEPP()
    : Form(QStringLiteral("fmPesquisaLFGuiaEPP")),
      quConsulta(ug::dmGlobal->Database1, QStringLiteral("quConsulta")),
      dsConsulta(&quConsulta)
{
    setCaption(QStringLiteral("Pesquisa de Guias de EPP"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);

    auto* gbCampo = new QGroupBox(QStringLiteral("Campo"), this);
    auto* campos = new QGridLayout(gbCampo);
    edDoc = new ui::Edit(QStringLiteral("edDoc"), gbCampo);
    edDoc->setMaxLength(4);
    edObs = new ui::Edit(QStringLiteral("edObs"), gbCampo);
    edObs->setMaxLength(48);
    mdDataInicio = new ui::DateEdit(QStringLiteral("mdDataInicio"), gbCampo);
    mdDataFinal = new ui::DateEdit(QStringLiteral("mdDataFinal"), gbCampo);
    for (ui::DateEdit* d : {mdDataInicio, mdDataFinal})
        d->setTwoDigitYear(true);
    bbPesquisa = new ui::Button(QStringLiteral("bbPesquisa"), QStringLiteral("OK"), gbCampo);
    bbPesquisa->setDefault(true);
    campos->addWidget(new QLabel(QStringLiteral("Faixa"), gbCampo), 0, 0);
    campos->addWidget(edDoc, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Empresa"), gbCampo), 1, 0);
    campos->addWidget(edObs, 1, 1, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("Período"), gbCampo), 2, 0);
    campos->addWidget(mdDataInicio, 2, 1);
    campos->addWidget(new QLabel(QStringLiteral("até"), gbCampo), 2, 2);
    campos->addWidget(mdDataFinal, 2, 3);
    campos->addWidget(bbPesquisa, 2, 4);

    rgOnde = CriarRgOnde(this);
    rgOrdem = new ui::RadioGroup(QStringLiteral("rgOrdem"), QStringLiteral("Ordenar por "), this);
    rgOrdem->setItems({QStringLiteral("Faixa"), QStringLiteral("Empresa"), QStringLiteral("Período")});
    rgOrdem->setItemIndex(0);

    dbgdPesquisa = new ui::DbGrid(QStringLiteral("dbgdPesquisa"), this);
    dbgdPesquisa->setReadOnly(true);
    dbgdPesquisa->setRowSelect(true);
    dbgdPesquisa->setDataSource(&dsConsulta);
    const ColunaGrade colunas[] = {
        {"EGPERIODO", "Período", 50},
        {"PAEMPRAZAO", "Empresa", 220},
        {"PAEMPCNPJ", "CNPJ", 120},
        {"EFCODIGO", "Faixa", 45},
        {"EFDESCONTO", "Desconto", 60},
        {"EGAPOSDEVEDORICMS", "Próp.Resp.Não Comp.", 110},
        {"EGAPOSICMSSUBSTITUICAO", "Subst.Trib.", 90},
        {"EGMEDIAEMPREGADOS", "Média Empregados", 100},
        {"EGLIVRO", "Livro", 45},
        {"EGPAGINA", "Pág.", 45},
    };
    for (const auto& c : colunas) {
        auto& col = dbgdPesquisa->addColumn(QString::fromLatin1(c.campo));
        col.setTitle(QString::fromUtf8(c.titulo));
        col.setWidth(c.largura);
    }
    ug::AnexarPuPesq(*dbgdPesquisa);

    stInformacao = MontarJanelaPesquisa(this, gbCampo, {rgOnde, rgOrdem}, dbgdPesquisa);
    resize(820, 480);

    RastrearAbertura(quConsulta, QStringLiteral("quConsultaOpen"));
    // The period as the guide shows it.
    auto fimDoTrace = quConsulta.afterOpen;
    quConsulta.afterOpen = [fimDoTrace](db::DataSet& d) {
        d.fieldByName(QStringLiteral("EGPERIODO")).onGetText = [](db::Field& f, QString& text, bool) {
            text = f.isNull() ? QString() : ptbr::formatDate(f.asDate(), QStringLiteral("mm/yy"));
        };
        for (const char* valor : {"EFDESCONTO", "EGAPOSDEVEDORICMS", "EGAPOSICMSSUBSTITUICAO"})
            d.fieldByName(QLatin1String(valor)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
        if (fimDoTrace)
            fimDoTrace(d);
    };

    bbPesquisa->OnClick = [this] { Pesquisar(); };
    dbgdPesquisa->OnDblClick = [this] { setModalResult(ui::ModalResult::Ok); };
    dbgdPesquisa->OnTitleClick = [this](int column) { ug::OrdenarPorColuna(*dbgdPesquisa, column); };

    // The search's keys while it is shown, over every control of the window:
    // Esc leaves, Enter on the grid chooses the row, Down leaves an edit for the grid.
    m_teclas = std::make_unique<ui::ApplicationKeyFilter>([this](int key, Qt::KeyboardModifiers, QWidget* foco) {
        if (!foco || foco->window() != this)
            return false;
        if (key == Qt::Key_Escape) {
            setModalResult(ui::ModalResult::Cancel);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && foco == dbgdPesquisa) {
            setModalResult(ui::ModalResult::Ok);
            return true;
        }
        if (key == Qt::Key_Down && qobject_cast<QLineEdit*>(foco)) {
            dbgdPesquisa->setFocus();
            return true;
        }
        return false;
    });
    OnShow = [this] {
        m_teclas->install();
        edObs->setFocus();
    };
    OnClose = [this](ui::CloseAction&) { m_teclas->remove(); };
}

TfmPesquisaLFGuiaEPP::~TfmPesquisaLFGuiaEPP()
{
    if (m_teclas)
        m_teclas->remove();
}

QString TfmPesquisaLFGuiaEPP::Pesquisar()
{
    ui::WaitCursor wait;
    try {
        const Onde onde = OndeEscolhido(*rgOnde);
        Condicoes c;
        c.like(QStringLiteral("cast(guia.EFCODIGO as varchar(6))"), edDoc->text(), onde);
        c.like(QStringLiteral("upper(emp.PAEMPRAZAO)"), edObs->text(), onde);
        // A date edit left blank bounds nothing; a text that is no date is an error of the search.
        auto data = [&](ui::DateEdit* edit, const char* op) {
            if (edit->isBlank())
                return;
            const std::optional<QDate> d = edit->date();
            if (!d)
                throw std::invalid_argument("data inválida");
            c.sql += QStringLiteral(" and guia.EGPERIODO %1 %2").arg(QLatin1String(op), c.bind(*d));
        };
        data(mdDataInicio, ">=");
        data(mdDataFinal, "<=");
        const QString where = c.sql.isEmpty() ? QString() : QStringLiteral(" where") + c.sql.mid(4);
        const int ordem = qBound(0, rgOrdem->itemIndex(), 2);
        quConsulta.close();
        quConsulta.setSql(QStringLiteral("select guia.*, emp.PAEMPRAZAO, emp.PAEMPCNPJ, faixa.EFDESCONTO")
                          + QLatin1String(Juncoes) + where + QStringLiteral(" order by ")
                          + QLatin1String(Ordens[ordem]));
        c.applyTo(quConsulta);
        MostrarSqlSeDetectar(QStringLiteral("SQL Consulta"), quConsulta.sqlWithParams());
        quConsulta.open();
        const int achados = ContarRegistros(QStringLiteral("select count(*)") + QLatin1String(Juncoes) + where, c.params);
        return AtualizarStatusPesquisa(*stInformacao, achados, [] { return TotalDaTabela(QStringLiteral("alfc26eg")); });
    } catch (const ctb::Abort&) {
        throw;
    } catch (const std::exception&) {
        ug::MostraErro(QStringLiteral("Erro na pesquisa. Verifique a validade dos parâmetros"));
    }
}

bool SelecionaLFGuiaEPP(int& codigo)
{
    bool escolhido = false;
    SelecionarModal<TfmPesquisaLFGuiaEPP>(fmPesquisaLFGuiaEPP, {}, [&](TfmPesquisaLFGuiaEPP& f) {
        db::Query& q = f.quConsulta;
        if (q.isActive() && !q.isEmpty()) {
            codigo = int(q.fieldByName(QStringLiteral("EGCODIGO")).asInteger());
            escolhido = true;
        }
        q.close();
    });
    return escolhido;
}

}  // namespace ctb::fiscal_books
