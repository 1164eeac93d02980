#include "uPesquisaGeral.h"

#include "Controls.h"
#include "DbError.h"
#include "Query.h"
#include "Udatamod.h"
#include "uPesquisa.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ug {

namespace {

struct Coluna {
    const char* field;
    const char* title;
    int width;
};

// One entry per kind: a later register is one more entry.
struct Tipo {
    int kind;
    const char* caption;
    const char* select;  // columns and table, without WHERE or ORDER BY
    const char* code;    // the code column a typed number matches
    const char* text;    // the text column a typed text is searched in
    const char* order;
    std::vector<Coluna> columns;
};

const std::vector<Tipo>& tipos()
{
    static const std::vector<Tipo> t = {
        {20, "Pesquisa de Centros de Custo", "select CCCODIGO, CCDESCRICAO from AUGC19CC", "CCCODIGO", "CCDESCRICAO",
         "CCCODIGO", {{"CCCODIGO", "Código", 80}, {"CCDESCRICAO", "Descrição", 300}}},
        {33, "Pesquisa de Históricos Padrão", "select HCCODIGO, HCDESCRICAO, HCTIPO, PCCODIGO from ACBC16HC",
         "HCCODIGO", "HCDESCRICAO", "HCCODIGO",
         {{"HCCODIGO", "Código", 70}, {"HCDESCRICAO", "Descrição", 400}, {"HCTIPO", "Tipo", 50}}},
        {75, "Pesquisa de Lançamentos DCTF",
         "select EDCODIGO, EDTIPO, EDDATA, EDGRUPO, EDRECEITACODIGO, EDNUMREFERENCIA, EDVALOR, LCSEQUENCIA "
         "from ALFM22ED",
         "EDCODIGO", "EDNUMREFERENCIA", "EDCODIGO",
         {{"EDCODIGO", "Código", 70}, {"EDDATA", "Data", 80}, {"EDGRUPO", "Grupo", 50},
          {"EDRECEITACODIGO", "Código Receita", 90}, {"EDNUMREFERENCIA", "Número Referência", 150},
          {"EDVALOR", "Valor", 100}}},
    };
    return t;
}

// Down in the filter goes into the grid (the form's key preview sees only
// function keys, Ctrl+letters, Esc and Enter).
class DownIntoGrid : public QObject {
public:
    DownIntoGrid(QWidget* edit, QWidget* grid) : QObject(edit), m_grid(grid) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down) {
            m_grid->setFocus();
            return true;
        }
        return false;
    }

private:
    QWidget* m_grid;
};

class TfmPesquisaGeral : public ctb::ui::Form {
public:
    explicit TfmPesquisaGeral(const Tipo& tipo)
        : Form(QStringLiteral("fmPesquisaGeral")), m_tipo(tipo), m_query(dmGlobal->Database1, QStringLiteral("quPesquisaGeral"))
    {
        setCaption(QString::fromUtf8(tipo.caption));
        setKeyPreview(true);
        edFiltro = new ctb::ui::Edit(QStringLiteral("edFiltro"), this);
        edFiltro->setMaxLength(100);
        dbgdPesquisa = new ctb::ui::DbGrid(QStringLiteral("dbgdPesquisa"), this);
        dbgdPesquisa->setReadOnly(true);
        dbgdPesquisa->setRowSelect(true);
        m_source.setDataSet(&m_query);
        dbgdPesquisa->setDataSource(&m_source);
        for (const auto& c : tipo.columns) {
            auto& col = dbgdPesquisa->addColumn(QString::fromLatin1(c.field));
            col.setTitle(QString::fromUtf8(c.title));
            col.setWidth(c.width);
        }
        AnexarPuPesq(*dbgdPesquisa);
        auto* ok = new ctb::ui::Button(QStringLiteral("btOK"), QStringLiteral("&OK"), this);
        auto* cancel = new ctb::ui::Button(QStringLiteral("btCancelar"), QStringLiteral("&Cancelar"), this);
        ok->setModalResult(ctb::ui::ModalResult::Ok);
        cancel->setModalResult(ctb::ui::ModalResult::Cancel);

        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
        top->addWidget(edFiltro);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(dbgdPesquisa);
        layout->addLayout(buttons);
        resize(640, 420);

        edFiltro->OnChange = [this] { filtrar(); };
        new DownIntoGrid(edFiltro, dbgdPesquisa);
        dbgdPesquisa->OnDblClick = [this] { confirmar(); };
        dbgdPesquisa->OnTitleClick = [this](int column) { OrdenarPorColuna(*dbgdPesquisa, column); };
        // Enter in the grid confirms; Down from the filter goes into the grid; Esc cancels.
        OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && dbgdPesquisa->hasFocus()) {
                key = 0;
                confirmar();
            } else if (key == Qt::Key_Escape) {
                key = 0;
                setModalResult(ctb::ui::ModalResult::Cancel);
            }
        };
        filtrar();
    }

    ctb::db::Query& query() { return m_query; }
    ctb::ui::Edit* edFiltro;
    ctb::ui::DbGrid* dbgdPesquisa;

private:
    void filtrar()
    {
        const QString typed = edFiltro->text().trimmed();
        QString sql = QString::fromLatin1(m_tipo.select);
        bool number = false;
        const qint64 code = typed.toLongLong(&number);
        number = number && code >= 0 && code <= std::numeric_limits<qint32>::max();
        if (!typed.isEmpty())
            sql += number ? QStringLiteral(" where %1 = :codigo or upper(%2) like upper(cast(:texto as varchar(120)))")
                                .arg(QString::fromLatin1(m_tipo.code), QString::fromLatin1(m_tipo.text))
                          : QStringLiteral(" where upper(%1) like upper(cast(:texto as varchar(120)))")
                                .arg(QString::fromLatin1(m_tipo.text));
        sql += QStringLiteral(" order by ") + QString::fromLatin1(m_tipo.order);
        m_query.setSql(sql);
        if (!typed.isEmpty()) {
            m_query.setParam(QStringLiteral("texto"), u'%' + typed + u'%');
            if (number)
                m_query.setParam(QStringLiteral("codigo"), code);
        }
        m_query.open();
    }

    void confirmar()
    {
        if (m_query.isActive() && !m_query.isEmpty())
            setModalResult(ctb::ui::ModalResult::Ok);
    }

    const Tipo& m_tipo;
    ctb::db::Query m_query;
    ctb::db::DataSource m_source;
};

}  // namespace

bool SelecionaPesquisaGeral(int kind, QString& result1, QString& result2, QString& result3, const QString& field1,
                            const QString& field2, const QString& field3)
{
    const Tipo* tipo = nullptr;
    for (const auto& t : tipos())
        if (t.kind == kind)
            tipo = &t;
    if (!tipo)
        throw ctb::db::UsageError("lookup kind not configured: " + std::to_string(kind));
    TfmPesquisaGeral form(*tipo);
    if (form.ShowModal() != ctb::ui::ModalResult::Ok || !form.query().isActive() || form.query().isEmpty())
        return false;
    auto read = [&](const QString& field, QString& result) {
        if (!field.isEmpty())
            result = form.query().fieldByName(field).asString();
    };
    read(field1, result1);
    read(field2, result2);
    read(field3, result3);
    return true;
}

}  // namespace ug
