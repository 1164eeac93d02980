#pragma once
// Small pieces the ledger's record windows build their controls from.

#include "Controls.h"
#include "DataSet.h"
#include "DbControls.h"

#include <QString>

namespace ctb::ledger {

// An edit bound to one field of the window's data source.
inline ui::DbEdit* CampoLigado(QWidget* parent, db::DataSource* fonte, const char* nome, const char* campo)
{
    auto* e = new ui::DbEdit(QString::fromLatin1(nome), parent);
    e->setDataSource(fonte);
    e->setDataField(QString::fromLatin1(campo));
    return e;
}

// A button with its hint.
inline ui::Button* BotaoComDica(QWidget* parent, const char* nome, const char* legenda, const char* dica)
{
    auto* b = new ui::Button(QString::fromLatin1(nome), QString::fromUtf8(legenda), parent);
    b->setToolTip(QString::fromUtf8(dica));
    return b;
}

// The key of the record shown, 0 when there is none.
inline int ChaveAtual(db::DataSet& d, const char* campo)
{
    if (!d.isActive() || d.isEmpty())
        return 0;
    return int(d.fieldByName(QLatin1String(campo)).asInteger());
}

}  // namespace ctb::ledger
