#pragma once
// The buttons and the closing every record window over one dataset shares.

#include "Controls.h"
#include "DataSet.h"
#include "Query.h"

#include <functional>
#include <initializer_list>

namespace ctb::ledger {

// "&Novo" (inserts, then the focus goes to what `foco` returns), "&Salvar",
// "&Cancelar", "&Excluir" (asks first) and "S&air", with their hints and their
// actions on the dataset `dados` returns; the window lays them out.
void CriarBotoesRegistro(QWidget* janela, std::function<db::DataSet&()> dados, std::function<QWidget*()> foco,
                         ui::Button*& novo, ui::Button*& salvar, ui::Button*& cancelar, ui::Button*& excluir,
                         ui::Button*& sair);

// Before the window closes: every pending row saved, then the datasets closed.
// A refused save keeps the window open with its row in edit (false).
bool SalvarEFecharDados(std::initializer_list<db::Query*> dados);

}  // namespace ctb::ledger
