#pragma once
// What the module's search windows share (the account and entry searches, the
// general lookup, the report generators' conditions): the "Onde" choice and its
// patterns, conditions that carry their own bound values, the count on the base
// module's general-purpose query, the status bar of a search and the trace of
// its open.

#include "Connection.h"
#include "Query.h"

#include <QString>

#include "Form.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace ctb::ui {
class RadioGroup;
class StatusBar;
}  // namespace ctb::ui

namespace ctb::frame {

// The three places a typed text may match, in the order of "Onde".
enum class Onde { ComecandoCom = 0, Contendo = 1, TerminandoCom = 2 };

// "Onde" with "Contendo" chosen.
ui::RadioGroup* CriarRgOnde(QWidget* parent);
Onde OndeEscolhido(const ui::RadioGroup& rgOnde);

// The upper-cased LIKE pattern of a typed text: "%" after, around or before it.
// The typed "%" and "_" stay wildcards, as users of these searches expect.
QString PadraoPesquisa(const QString& text, Onde onde);

// A WHERE tail (" and ...") with the values it binds.
struct Condicoes {
    QString sql;
    db::Params params;

    // Binds a value under a new parameter name and returns ":name".
    QString bind(const db::Value& value);
    // " and <expression> like :p" with the pattern of `text`; nothing for an empty text.
    // The parameter is cast wide enough for any pattern, so a pattern longer than
    // the column never fails on conversion.
    void like(const QString& expression, const QString& text, Onde onde);
    void add(const QString& condition, const db::Params& values);
    void applyTo(db::Query& query) const;
};

// A count statement (the number its first column) on the base module's quGeral,
// closed afterwards.
int ContarRegistros(const QString& statement, const db::Params& params);

// Panel 1 "Registros Encontrados: <n>"; panel 0, while it is still empty,
// "Total de Registros: " + total(), left empty when total() gives none. Returns
// panel 1's text.
QString AtualizarStatusPesquisa(ui::StatusBar& status, int found, const std::function<std::optional<int>()>& total);
// A search's total: the table's rows, none when the company skips the
// whole-table count.
std::optional<int> TotalDaTabela(const QString& table);

// A search's counts, its rows found and (when `tabelaTotal` is named and the
// company counts totals) the table's rows, taken on a connection of their own
// in another thread: the window answers with its first screen while the engine
// counts, and `pronto` gets the figures on the window's thread. With writes of
// the shared transaction not yet committed, which only it sees, the counts run
// at once on it instead. A new count, or the end, first waits for the one under
// way.
class ContagemAoLado {
public:
    using Pronto = std::function<void(int encontrados, std::optional<int> total)>;
    explicit ContagemAoLado(QObject* janela);
    ~ContagemAoLado();
    ContagemAoLado(const ContagemAoLado&) = delete;
    ContagemAoLado& operator=(const ContagemAoLado&) = delete;

    void iniciar(const QString& contagem, const db::Params& params, const QString& tabelaTotal, Pronto pronto);
    // Waits for the counts under way and hands them to their `pronto` now.
    void aguardar();

private:
    struct Estado;
    QObject* m_janela;
    std::shared_ptr<Estado> m_estado;
};

// Writes the trace pair "***INICIO", the statement with its values, "***FIM"
// under `mark` each time the query opens.
void RastrearAbertura(db::Query& query, const QString& mark);

// A search window's face: the fields beside their choices ("Onde", order, …)
// stacked, the grid under them, and the status bar "stInformacao" (found and
// total panels) at the foot, which it returns.
ui::StatusBar* MontarJanelaPesquisa(QWidget* janela, QWidget* campos, std::initializer_list<QWidget*> escolhas,
                                     QWidget* grade);

// With the base module's SQL switch on, the statement with its values is shown first.
void MostrarSqlSeDetectar(const QString& title, const QString& sqlWithValues);

// A selection window's life: created into its module variable, prepared, shown
// modal and freed (which clears the variable) whatever happens. On OK `confirm`
// reads the choice and the answer is true.
template <class T>
bool SelecionarModal(ui::FormVar<T>& var, const std::function<void(T&)>& prepare,
                     const std::function<void(T&)>& confirm)
{
    std::unique_ptr<T> form(ui::createForm(var));
    if (prepare)
        prepare(*form);
    if (form->ShowModal() != ui::ModalResult::Ok)
        return false;
    confirm(*form);
    return true;
}

}  // namespace ctb::frame
