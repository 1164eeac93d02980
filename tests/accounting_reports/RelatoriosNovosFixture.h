#pragma once
// The accounting report window over the trial balance's data, opened shown, with
// its choices made as the user makes them.
#include "BalanceteFixture.h"
#include "Controls.h"
#include "uCTBRelatoriosNovos.h"

#include <QCoreApplication>
#include <QDir>

class RelatoriosNovosTest : public BalanceteFixture {
public:
    void TearDown() override
    {
        if (fmCTBRelatoriosNovos)
            fmCTBRelatoriosNovos->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BalanceteFixture::TearDown();
    }

    TfmCTBRelatoriosNovos& fm()
    {
        if (!fmCTBRelatoriosNovos) {
            InstanciaCTBRelatoriosNovos();
            fmCTBRelatoriosNovos->Show();
        }
        return *fmCTBRelatoriosNovos.get();
    }
    // A choice as the user makes it.
    void tipo(int indice)
    {
        fm().cbTipoRelatorio->setItemIndex(indice);
        fm().cbTipoRelatorio->OnChange();
    }
    void escolher(ui::ComboBox* c, const QString& texto)
    {
        c->setText(texto);
        if (c->OnChange)
            c->OnChange();
    }
    // Type, month and exercise 2024, no rebuild.
    void preparar(int indice, const QString& mes = "Março")
    {
        tipo(indice);
        fm().ckAtualizaSaldos->setChecked(false);
        fm().rxspExercicio->setValue(2024);
        escolher(fm().cbMes, mes);
        fm().cbLancamentos->setText("Todos Lançamentos");
    }
    void pesquisar() { fm().btPesquisar->click(); }
    // The grid's rows as the filter shows them: "code classification".
    QStringList linhasGrade()
    {
        QStringList out;
        db::DataSet* d = fm().DadosGrade();
        if (!d)
            return out;
        for (d->first(); !d->eof(); d->next())
            out << d->fieldByName("PCCODIGO").displayText() + " " + d->fieldByName("PCORDENACAO").asString().trimmed();
        return out;
    }
    QString sistema(const QString& nome) const { return QDir(dm->sCaminhoSistema).filePath(nome); }
};
