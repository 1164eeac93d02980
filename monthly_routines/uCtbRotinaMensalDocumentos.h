#pragma once
// The run of a monthly routine, one source document at a time (a cash row, a
// book line, a billing document, a title, a text line, a balance...). Each
// document is one unit of work on the shared transaction holding everything
// written for it, made durable by commit-retaining at its end: a failure undoes
// that document alone, a killed program leaves whole documents only, and earlier
// documents stay posted. The progress window offers "&Cancelar" (and Esc): the
// run stops before its next document.

#include <QString>
#include <functional>

namespace ctb::monthly_routines {

class ExecucaoDocumentos {
public:
    // Shows the progress window for `total` documents.
    ExecucaoDocumentos(int total, const QString& texto);
    // Hides it, however the run ended.
    ~ExecucaoDocumentos();
    ExecucaoDocumentos(const ExecucaoDocumentos&) = delete;
    ExecucaoDocumentos& operator=(const ExecucaoDocumentos&) = delete;

    // Writes one document: `gravar` runs inside its unit, which is made durable
    // when it returns. An exception undoes the document's writes and goes on to
    // the caller, whose routine says what happens next; but a write the period
    // lock refused (a lock committed since the run began) stops the run, telling
    // the period and the documents posted before it (ug::PararNoBloqueio).
    void Documento(const std::function<void()>& gravar, const QString& texto = {});

    // Between documents: the window's events are processed; after a cancel it shows
    // "Operação cancelada pelo usuário." with the documents posted so far and
    // returns true, and the run stops there; from then on it returns true at
    // once, without a second message.
    bool Cancelada();

    // Documents made durable so far.
    int Gravados() const { return m_gravados; }
    int Total() const { return m_total; }

private:
    int m_total;
    int m_gravados = 0;
    bool m_cancelada = false;
};

}  // namespace ctb::monthly_routines
