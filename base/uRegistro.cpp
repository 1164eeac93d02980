/*
 * Appends, saves, cancels, deletes and clears rows on whatever dataset a window passes in. Nothing
 * is kept here between calls: the dataset's own state (active, empty, in edit) decides what
 * happens. Saving goes through SalvarAlteracoes, also when a window closes, and a refusal travels
 * as an exception until SalvarAntesDeFechar turns it into false.
 */
#include "uRegistro.h"

#include "Abort.h"
#include "Form.h"
#include "Messages.h"
#include "uMensagens.h"

namespace ug {

using namespace ctb::db;

void InserirRegistro(DataSet& ds) { ds.append(); }

void InserirRegistro(DataSet& ds, const std::function<void(DataSet&)>& valores)
{
    // The handler is swapped for this one append. Its replacement refers to locals of this
    // function, so the old one must come back on both the normal and the failing path; otherwise
    // the next append would use dead references.
    const DataSet::Event regras = ds.onNewRecord;
    ds.onNewRecord = [&regras, &valores](DataSet& d) {
        if (regras)
            regras(d);
        valores(d);
    };
    try {
        ds.append();
    } catch (...) {
        ds.onNewRecord = regras;
        throw;
    }
    ds.onNewRecord = regras;
}

void SalvarAlteracoes(DataSet& ds)
{
    if (ds.isEditing())
        ds.checkBrowseMode();
}

bool SalvarAntesDeFechar(DataSet& ds)
{
    try {
        ctb::ui::saveOnClosing([&] { SalvarAlteracoes(ds); }, {&ds});
        return true;
    } catch (const ctb::Abort&) {
        // An abort stays silent here, while other failures show their text; either way the window
        // must stay open.
        return false;
    } catch (const std::exception& e) {
        ctb::ui::msg::error(TratarExcecao(e));
        return false;
    }
}

void CancelarAlteracoes(DataSet& ds)
{
    if (ds.isEditing())
        ds.cancel();
}

void ExcluirRegistro(DataSet& ds)
{
    if (!ds.isActive() || ds.isEmpty()) {
        MostraAviso(QStringLiteral("Não há registro para excluir."), false);
        return;
    }
    if (ctb::ui::msg::confirmDelete())
        ds.deleteRecord();
}

void AvisaCamposObrigatorio(DataSet& ds, bool abort)
{
    // A text of blanks counts as empty too; calculated fields are skipped.
    for (Field* f : ds.fields())
        if (f->required() && !f->isCalculated() && (f->isNull() || f->asString().trimmed().isEmpty())) {
            MostraAviso(QStringLiteral("Campo obrigatório não informado: %1.").arg(f->displayLabel()), abort);
            return;
        }
}

namespace {
bool numeric(const Field& f)
{
    return !f.isCalculated() && (f.dataType() == FieldType::Numeric || f.dataType() == FieldType::Float);
}

bool wholeNumber(const Field& f)
{
    return !f.isCalculated()
           && (f.dataType() == FieldType::SmallInt || f.dataType() == FieldType::Integer
               || f.dataType() == FieldType::LargeInt);
}

// Puts the row in edit and leaves it there, so posting is up to the caller. From -3.50, 2.00 and a
// whole -4, ZerarFloatField gives 0, 0, -4; ZerarFloatFieldNegativo 0, 2.00, -4; ZerarNumericField
// 0, 0, 0.
void zero(DataSet& ds, bool negativeOnly, bool wholeNumbers = false)
{
    ds.edit();
    for (Field* f : ds.fields())
        if ((numeric(*f) || (wholeNumbers && wholeNumber(*f))) && (!negativeOnly || f->asScaled().sign() < 0))
            f->setValue(ctb::Scaled());
}
}  // namespace

void ZerarFloatField(DataSet& ds) { zero(ds, false); }
void ZerarNumericField(DataSet& ds) { zero(ds, false, true); }
void ZerarFloatFieldNegativo(DataSet& ds) { zero(ds, true); }

void SetaMascaraField(DataSet& ds)
{
    // A Numeric field with scale 0 keeps the formats it had.
    for (Field* f : ds.fields())
        if (numeric(*f) && (f->dataType() == FieldType::Float || f->scale() > 0)) {
            f->setDisplayFormat(QStringLiteral("###,###,##0.00"));
            f->setEditFormat(QStringLiteral("0.00"));
        }
}

void SetaMascaraFieldSemDisplay(DataSet& ds)
{
    for (Field* f : ds.fields())
        if (numeric(*f) && (f->dataType() == FieldType::Float || f->scale() > 0))
            f->setEditFormat(QStringLiteral("0.00"));
}

void AdicionaRegistroClientDataSet(DataSet& ds, const QString& linha, int campo)
{
    ds.append();
    ds.field(campo).setAsString(linha);
    ds.post();
}

}  // namespace ug
