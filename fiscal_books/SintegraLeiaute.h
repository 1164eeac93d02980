#pragma once
// What the national SINTEGRA layout takes: the record a document of each model
// goes to and the two-digit code it is written under, and the fields of each
// record the layout types numeric (digits only).

#include <QString>
#include <QStringList>
#include <vector>

namespace ctb::fiscal_books {

enum class DestinoModelo {
    Registro50,      // 01 (and 1A, "modelo 1 ou 1-A"), 04, 06, 21, 22, 55
    Registro70,      // transport documents: 07, 08, 09, 10, 11, 26, 27, 57
    Registros60e61,  // coupons 2B-2E (records 60), model 02 and the NFC-e 65 (records 61): not built here
    CFe,             // 59: no record of the layout
    SemCodigo,       // no code in records 50 and 70 (8B, 1B, ...)
};

struct ModeloLeiaute {
    DestinoModelo destino;
    QString codigo;           // the layout's two digits (records 50, 54, 70)
    bool registro54 = false;  // its items are records 54: 01, 04, 55
};

// A stored model (any case, blanks around, one digit for two: ug::CodigoModelo)
// as the layout takes it; an empty one is the caller's to refuse.
ModeloLeiaute ModeloNoLeiaute(const QString& modelo);
// The models (ug::CodigoModelo) whose documents are records 50, and 70 when
// they are written, and those whose items are records 54, for the statements
// that read them.
QStringList ModelosDeclarados(bool registros70);
QStringList ModelosComRegistro54();

// A field of a record that holds digits only.
struct CampoNumerico {
    int inicio, largura;  // 1-based
    const char* nome;
};
// The numeric fields of a record type; record 90's pairs are checked apart.
const std::vector<CampoNumerico>& CamposNumericos(const QString& tipo);

}  // namespace ctb::fiscal_books
