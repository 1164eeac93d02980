/*
 * Answers from fixed tables where a document model goes in the SINTEGRA layout and which positions
 * of a record hold digits. ModeloNoLeiaute classifies one model, while ModelosDeclarados and
 * ModelosComRegistro54 give the same lists to the statements that read documents, so both sides
 * change together when a list does. An unknown model or record type gets SemCodigo or an empty
 * list, not an error.
 */
#include "SintegraLeiaute.h"

#include "uModeloLivro.h"

#include <map>

namespace ctb::fiscal_books {

namespace {

const QStringList Modelos50 = {"01", "04", "06", "21", "22", "55"};
// Has to stay a part of Modelos50: ModeloNoLeiaute looks here only after a match there, while
// ModelosComRegistro54 returns this list as it is.
const QStringList Modelos54 = {"01", "04", "55"};
const QStringList Modelos70 = {"07", "08", "09", "10", "11", "26", "27", "57"};
const QStringList Modelos60e61 = {"2B", "2C", "2D", "2E", "02", "65"};
// Stored as the invoices have it; the layout's code for "modelo 1 ou 1-A" is 01.
const QString ModeloUmA = QStringLiteral("1A");

}  // namespace

ModeloLeiaute ModeloNoLeiaute(const QString& modelo)
{
    // Normalised before any comparison, since the lists hold one spelling of each model. "55"
    // gives record 50 with items in record 54, "06" gives record 50 without them, and "57" gives
    // record 70, where registro54 keeps its default of false.
    const QString m = ug::CodigoModelo(modelo);
    // Tested apart because the code written, 01, differs from the one stored; the model is in none
    // of the lists.
    if (m == ModeloUmA)
        return {DestinoModelo::Registro50, QStringLiteral("01"), true};
    if (Modelos50.contains(m))
        return {DestinoModelo::Registro50, m, Modelos54.contains(m)};
    if (Modelos70.contains(m))
        return {DestinoModelo::Registro70, m};
    if (Modelos60e61.contains(m))
        return {DestinoModelo::Registros60e61, QString()};
    if (m == u"59")
        return {DestinoModelo::CFe, QString()};
    return {DestinoModelo::SemCodigo, QString()};
}

// 1A is added under its stored spelling, as these lists are compared with the models of the
// documents and not with the codes written to the file.
QStringList ModelosDeclarados(bool registros70)
{
    return Modelos50 + (registros70 ? Modelos70 : QStringList()) + QStringList{ModeloUmA};
}
QStringList ModelosComRegistro54() { return Modelos54 + QStringList{ModeloUmA}; }

const std::vector<CampoNumerico>& CamposNumericos(const QString& tipo)
{
    // Built on the first call and kept, so the returned reference stays valid. Positions count
    // from 1: the date of record 50, {31, 8}, covers 31 to 38, which is mid(30, 8) in a QString.
    // Positions with no entry, such as 39 and 40 there, are not numeric by this table.
    static const std::map<QString, std::vector<CampoNumerico>> campos = {
        {"10", {{1, 2, "tipo"}, {3, 14, "CNPJ"}, {98, 10, "fax"}, {108, 8, "data inicial"}, {116, 8, "data final"},
                {124, 3, "códigos"}}},
        {"11", {{1, 2, "tipo"}, {37, 5, "número"}, {79, 8, "CEP"}, {115, 12, "telefone"}}},
        {"50", {{1, 2, "tipo"}, {3, 14, "CNPJ"}, {31, 8, "data"}, {41, 2, "modelo"}, {46, 6, "número"},
                {52, 4, "CFOP"}, {57, 13, "valor total"}, {70, 13, "base de cálculo do ICMS"}, {83, 13, "ICMS"},
                {96, 13, "isenta"}, {109, 13, "outras"}, {122, 4, "alíquota"}}},
        {"51", {{1, 2, "tipo"}, {3, 14, "CNPJ"}, {31, 8, "data"}, {44, 6, "número"}, {50, 4, "CFOP"},
                {54, 13, "valor total"}, {67, 13, "IPI"}, {80, 13, "isenta de IPI"}, {93, 13, "outras de IPI"}}},
        {"54", {{1, 2, "tipo"}, {3, 14, "CNPJ"}, {17, 2, "modelo"}, {22, 6, "número"}, {28, 4, "CFOP"},
                {35, 3, "número do item"}, {52, 11, "quantidade"}, {63, 12, "valor do produto"}, {75, 12, "desconto"},
                {87, 12, "base de cálculo do ICMS"}, {99, 12, "base de cálculo do ICMS ST"}, {111, 12, "IPI"},
                {123, 4, "alíquota"}}},
        {"70", {{1, 2, "tipo"}, {3, 14, "CNPJ"}, {31, 8, "data"}, {41, 2, "modelo"}, {46, 6, "número"},
                {52, 4, "CFOP"}, {56, 13, "valor total"}, {69, 14, "base de cálculo do ICMS"}, {83, 14, "ICMS"},
                {97, 14, "isenta"}, {111, 14, "outras"}, {125, 1, "CIF/FOB"}}},
        {"74", {{1, 2, "tipo"}, {3, 8, "data"}, {25, 13, "quantidade"}, {38, 13, "valor"}, {51, 1, "posse"},
                {52, 14, "CNPJ do possuidor"}}},
        {"75", {{1, 2, "tipo"}, {3, 8, "data inicial"}, {11, 8, "data final"}, {100, 5, "alíquota do IPI"},
                {105, 4, "alíquota do ICMS"}, {109, 5, "redução da base"}, {114, 13, "base de cálculo do ICMS ST"}}},
        {"88", {{1, 2, "tipo"}, {3, 9, "número"}, {12, 2, "grupo"}, {14, 2, "subtipo"}}},
        {"90", {{1, 2, "tipo"}, {3, 14, "CNPJ"}, {126, 1, "número de registros 90"}}},
    };
    // One shared empty list, so that an unknown type can also return a reference that outlives the
    // call.
    static const std::vector<CampoNumerico> nenhum;
    const auto it = campos.find(tipo);
    return it == campos.end() ? nenhum : it->second;
}

}  // namespace ctb::fiscal_books
