#pragma once
// Small pieces the ledger's record windows build their controls from.

#include "Controls.h"
#include "DataSet.h"
#include "DbControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>

#include <initializer_list>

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

// A label and its controls in a grid row: the label at `coluna`, the controls
// side by side in the next column, the first taking the room.
inline void LinhaRotulada(QWidget* janela, QGridLayout* grade, int linha, int coluna, const char* rotulo,
                          std::initializer_list<QWidget*> controles)
{
    grade->addWidget(new QLabel(QString::fromUtf8(rotulo), janela), linha, coluna);
    auto* caixa = new QHBoxLayout;
    for (QWidget* w : controles)
        caixa->addWidget(w, w == *controles.begin() ? 1 : 0);
    grade->addLayout(caixa, linha, coluna + 1);
}

// The window's buttons in a row, to the right.
inline QHBoxLayout* LinhaBotoes(std::initializer_list<ui::Button*> botoes)
{
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    for (ui::Button* b : botoes)
        linha->addWidget(b);
    return linha;
}

// The status bar of a window whose description puts the cursor on its ";".
inline ui::StatusBar* StatusPontoEVirgula(QWidget* janela)
{
    auto* s = new ui::StatusBar(QStringLiteral("stStatus"), janela);
    s->addPanel(-1, QStringLiteral("Inserindo \";\" (ponto-e-vírgula)  na descrição o cursor se "
                                   "posicionará automaticamente neste."));
    return s;
}

// The key of the record shown, 0 when there is none.
inline int ChaveAtual(db::DataSet& d, const char* campo)
{
    if (!d.isActive() || d.isEmpty())
        return 0;
    return int(d.fieldByName(QLatin1String(campo)).asInteger());
}

}  // namespace ctb::ledger
