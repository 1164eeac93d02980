#pragma once
// The fiscal-book line dataset dmGlobal->quLFMov (ALFM2001): its rules, each a
// named handler in its own slot so that a run can detach it for a scope
// (ctb::db::DetachedHandler), the loader of one line and the ICMS differential
// of the current line.

#include "Currency.h"

#include <QDate>
#include <QString>

namespace ctb::db {
class DataSet;
class Field;
class Query;
}  // namespace ctb::db

namespace ug {

// Declares the fields and statements of quLFMov and puts every handler below in its slot.
void DefinirLFMov(ctb::db::Query& q);

void quLFMovNewRecord(ctb::db::DataSet& d);
void quLFMovEMITENTEChange(ctb::db::Field& f);
void quLFMovOPERACAOChange(ctb::db::Field& f);
void quLFMovBASE_CALCULOValidate(ctb::db::Field& f);
void quLFMovALIQ_ICMSValidate(ctb::db::Field& f);
void quLFMovBASE_CALCULO_IPIValidate(ctb::db::Field& f);
void quLFMovALIQ_IPIValidate(ctb::db::Field& f);
void quLFMovBeforePost(ctb::db::DataSet& d);
void quLFMovAfterPost(ctb::db::DataSet& d);
void quLFMovBeforeDelete(ctb::db::DataSet& d);
void quLFMovAfterDelete(ctb::db::DataSet& d);
void quLFMovCalcFields(ctb::db::DataSet& d);

// The day a line counts in the book, stored or as typed: the document's for an
// exit, the movement's otherwise (as the registers and the period deletion read it).
QDate DiaNoLivro(const ctb::db::DataSet& d, bool guardado = false);

// A line of the book (quLFMov, the ISSQN window) dated, as typed or as stored, in
// a period locked for the fiscal books ("LF", or every module) is neither
// written, changed, moved out of it nor deleted: the lock's warning names the
// day and the silent abort stops the post or delete. The day is an exit's
// document date, else the movement date.
void VerificarBloqueioLinha(const ctb::db::DataSet& d);

// "IMP": quLFMov reopened on the line of that code (0: open with no row). "ISS":
// the loader the data module registered (dmGlobal->CarregaLFMovISS) opens its
// ISSQN line; nothing without a data module. A typed line is saved first.
void CarregaLFMovimento(int codigo, const QString& tipo);

// FMICMSDIFERENCIAL of the current quLFMov row, written into it and returned:
// with p the OFICMSDIFERENCIAL of the line's operation, base × p / 100 when the
// base is above 0, else the accounting value × p / 100, else 0 (0 when p is not
// above 0).
ctb::Currency LFMovICMSDiferencialCorrente();

}  // namespace ug
