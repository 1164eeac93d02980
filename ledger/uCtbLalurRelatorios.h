#pragma once
// The LALUR book's report form: the values the LALUR window hands over, the
// memory tables of Part A and Part B, and the three layouts (terms of opening and
// closing, Part A, Part B), each previewed or printed. Never shown itself: the
// window makes it for one run of reports and frees it afterwards.

#include "ClientDataSet.h"
#include "Currency.h"
#include "Report.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

namespace ctb::ledger {

class TfmCtbLalurRelatorios {
public:
    TfmCtbLalurRelatorios();
    TfmCtbLalurRelatorios(const TfmCtbLalurRelatorios&) = delete;
    TfmCtbLalurRelatorios& operator=(const TfmCtbLalurRelatorios&) = delete;

    // Handed over by the window before the reports run. The opening, closing and
    // emission dates are kept but printed nowhere: the place-and-date lines
    // print today.
    int spLivro = 0;
    int PaginaInicial = 0, PaginaFinal = 0;
    QDate PeriodoInicial, PeriodoFinal;
    QDate DataAbertura, DataEncerramento, DataEmissao;
    // "Termo de Abertura", "Lançamentos do Registro de Apuração do Lucro",
    // "Apuracao do Lucro Real (Parte A)", "Controle de Valores (Parte B)" or
    // "Termo de Encerramento".
    QString Titulo;

    // Part A lines, in the order added (no index).
    db::ClientDataSet cdsParteA;
    // Part B lines, filled by the window in date order.
    db::ClientDataSet cdsParteB;

    // The layouts over the values above, the tables and the processed company.
    std::unique_ptr<report::Report> rlrpImpTermos();
    std::unique_ptr<report::Report> rlrpImpParteA();
    std::unique_ptr<report::Report> rlrpImpParteB();  // landscape

    // Each report previewed modally or sent through the print dialog. A last page
    // below the first prints no term and warns.
    void ImprimirTermos(bool visualizar);
    void ImprimirParteA(bool visualizar);
    void ImprimirParteB(bool visualizar);

    // The term's page count in words, feminine, without the currency: "DOZE",
    // "UMA", "VINTE E UMA".
    static QString FolhasPorExtenso(int folhas);

private:
    void executar(report::Report& relatorio, bool visualizar, bool noTopo);
};

// The form of the current run of reports (nullptr between runs).
extern TfmCtbLalurRelatorios* fmCtbLalurRelatorios;

// Adds a Part A data row of the window to fmCtbLalurRelatorios->cdsParteA as
// report lines: a group line for a synthetic account ("S"); for an analytic one
// ("A") its heading and entry line (entries mode) or its one line summing the
// account (assessment mode). `limpar` only empties the table.
void AdicionarRegistroParteA(const QDateTime& data, const QString& rotulo, const QString& tipo,
                             const QString& descricao, const QString& ordenacao, int nivel, qint64 codigo,
                             Currency valor, Currency adicao, Currency exclusao, bool limpar, bool lancamentos);

// The indentation of a Part A line: none at level 1, two blanks per level from
// level 2 (four) to level 8 (sixteen), none for any other level.
QString FormataNivelConta(int nivel);

}  // namespace ctb::ledger
