#pragma once
// The base module's general lookup: a modal search over one register, chosen by
// its kind number, returning fields of the chosen row; the supplier search built
// on it; and the Down key of search windows.

#include "Currency.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace ctb::ui {
class Form;
}

namespace ug {

// Kinds 5 suppliers, 12 fiscal messages, 13 due-date tables, 17 classification
// GNRE agreements, 20 cost centres, 24 CFOPs, 26 fiscal classifications, 25 operations, 31 cash-flow accounts, 33 standard histories, 34 the
// active company's chart of accounts, 75 DCTF records, 93 companies, 99 taxes. On confirm the three named fields
// of the chosen row come back as texts (an empty name leaves its result alone)
// and the answer is true; on cancel false, results untouched.
bool SelecionaPesquisaGeral(int kind, QString& result1, QString& result2, QString& result3, const QString& field1,
                            const QString& field2 = {}, const QString& field3 = {});

// The supplier search (kind 5): on confirm the supplier's code (FCOD) and name
// (FNOME) and true. The flag changes nothing.
bool SelecionaFornecedor(QString& codigo, QString& nome, bool flag);
// The client search (AUGC0301): on confirm the client's code and name and true.
bool SelecionaCliente(QString& codigo, QString& nome);

// The product chosen in the product search: its code, then the four values an
// invoice item takes from it (the register's ICMS and IPI rates; it holds no
// price or discount, so those are 0).
struct ProdutoEscolhido {
    QString codigo;
    ctb::Currency icms, ipi, valorUnitario, desconto;
};
// The product search over ACEC1101 by code and description; on confirm the
// product in `produto` and true, on cancel false and `produto` untouched.
bool SelecionaProduto(ProdutoEscolhido& produto);

// Down in an edit of a search window moves into its grid (a form's key preview
// sees only function keys, Ctrl+letters, Esc and Enter). Lives as long as the edit.
class DownIntoGrid : public QObject {
public:
    DownIntoGrid(QWidget* edit, QWidget* grid);

protected:
    bool eventFilter(QObject*, QEvent* e) override;

private:
    QWidget* m_grid;
};

// Esc cancels a search window; Enter in its grid confirms the row as a double
// click does (elsewhere Enter presses the default button). The window previews
// its keys.
void TeclasPesquisa(ctb::ui::Form& form, QWidget& grid, std::function<void()> confirmar);

}  // namespace ug
