#pragma once
// The sub-tab "Domíno" of "Importar Arquivo Texto": a Domínio file read into the
// data module's memory tables, its accounts and cost centres mapped to the
// company's own (the user may correct a mapping in the grids), and posted as
// journal entries, one batch of the file at a time.

#include "ControlsFwd.h"

namespace ctb::ui {
class DbEdit;
}

#include <QObject>
#include <QString>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// The sub-tab's controls, a child of the window named "abaDominio".
class AbaDominio : public QObject {
public:
    explicit AbaDominio(TfmCtbRotinaMensal& j);

    ui::Edit* edtDominioArquivo;
    ui::Button* sbDominioArquivo;
    ui::DbEdit *edtDominioEmpresa, *edtDominioCnpj, *edtDominioDataInicial, *edtDominioDataFinal,
        *edtDominioTipoNota, *edtDominioSistema;
    ui::DbGrid *dbgdDominioReg02, *dbgdDominioReg03, *dbgdDominioReg05;
};

AbaDominio& AbaArquivoDominio(TfmCtbRotinaMensal& j);

// Reads the file into the four tables and maps its codes: the header's company
// by its CNPJ, each entry line's accounts among that company's analytic
// accounts by their export code, each share's cost centre by its export code
// (both tried again without leading zeros). Unmapped codes are listed and the
// file is not ready; a line that does not read stops the read, named by its
// number, keeping the rows read before it.
void AbreArquivoDominio(const QString& arquivo);

// Posts a ready file: each batch one unit of work into the lot of its number in
// the file, its rows in one correlated group. A failure keeps the batches
// before it whole and nothing of its own.
void ImportaArquivoDominio();

// Builds the sub-tab and hooks the file edit and "&Executar" to the window.
void LigarImportacaoDominio(TfmCtbRotinaMensal& j);

}  // namespace ctb::monthly_routines
