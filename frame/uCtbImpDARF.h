#pragma once
// The DARF print form: two copies of the federal payment document on one A4
// page, one above the other, in one band printed once. The dialog writes the
// first copy's value labels and both message lines; every prepare copies the
// first copy's values into the second.

#include "PageModel.h"
#include "Preview.h"
#include "Report.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <memory>

namespace ctb::frame {

// The report viewer of the list forms is the engine's preview window.
using TfmVisualizadorRelatorio = report::PreviewWindow;

// The emblem at the top left of the dialog and of each copy.
QImage LogoDARF();

class TqrCtbDARF {
public:
    TqrCtbDARF();
    ~TqrCtbDARF();
    TqrCtbDARF(const TqrCtbDARF&) = delete;
    TqrCtbDARF& operator=(const TqrCtbDARF&) = delete;

    // The value labels of fields 01 to 10 of the first copy, then of the second.
    static const QStringList& RotulosPrimeiraVia();
    static const QStringList& RotulosSegundaVia();

    // The text a label prints ("" until written).
    void SetCaption(const QString& rotulo, const QString& texto) { m_captions.insert(rotulo, texto); }

    // The page, after the second copy takes the first copy's values.
    report::Document Prepare();
    // The engine's preview window over the page, modeless; the one of an earlier
    // print gives way to it.
    void Preview();
    // The preview window while it is open.
    TfmVisualizadorRelatorio* Visualizador() const { return m_visualizador; }

private:
    void QuickRepBeforePrint();

    report::Report m_report;
    QHash<QString, QString> m_captions;
    QPointer<TfmVisualizadorRelatorio> m_visualizador;
};

// Created on the first print and kept.
extern std::unique_ptr<TqrCtbDARF> qrCtbDARF;

}  // namespace ctb::frame
