#pragma once
// "&Executar" on "Importar Fluxo de Caixa": the month's cash movements (or
// cheque groups) become entries of origin "FC". Each movement keeps the
// sequence of its entry, so a later run replaces that entry instead of adding a
// second one; on request the other side of every row is posted too, and the
// entries of both sides of a transfer are linked to each other.

#include "Currency.h"

#include <QString>
#include <utility>
#include <vector>

namespace ctb::db {
class DataSet;
class Query;
}  // namespace ctb::db

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// The run behind the tab's "&Executar", with the arguments the window passes.
void ImportarCxMovimento(TfmCtbRotinaMensal& j, const QString& dataIni, const QString& dataFim,
                         const QString& contaIni, const QString& contaFim, const QString& loteDestino,
                         const QString& contaBanco, const QString& filialOrigem, bool dobrar, bool complementar,
                         const QString& filialDestino, const QString& documento);

// The ledger account and the contra account of quPesquisa's current row by the
// option "Conta de Débito e Crédito"; 0 for none.
struct ContasFluxo {
    int conta = 0;
    int contra = 0;
};
ContasFluxo SetarCampoContaLancamento(TfmCtbRotinaMensal& j, db::DataSet& linha);

// The kind "F" link of the row's branch for its cash account (resp. its counter
// account), replaced by the general-expense accounts when money leaves and no
// payable title, or no invoice of it, is found: (debit, credit), 0 for none.
std::pair<int, int> RotinaCTBFluxoContasDespGeral(db::DataSet& linha);
std::pair<int, int> RotinaCTBFluxoContasContraPartidaDespGeral(db::DataSet& linha);

// Links the entries of both sides of each cash transfer among `sequencias`:
// each names its partner's sequence and, with the contra-link setting "C", only
// one of the two keeps it and both share the partner's group. `consulta` is
// closed however it ends.
void SetarRelacaoLancamentoContraPartida(const std::vector<int>& sequencias, db::Query& consulta);

}  // namespace ctb::monthly_routines
