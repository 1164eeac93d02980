#pragma once
// The fixed-width entry exports: ContabMilenium (layout 4), Contimatic (layout 9)
// and Telecont (layout 10). The lines need nothing of the window, so that other
// callers (a benchmark) write the same files; the window's routines name, write
// and announce them.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;
using Escrever = std::function<void(const QString&)>;

// The database server's clock, read once per run (files named by it); tests set
// their own (nullptr: the server's).
QDateTime RelogioServidor();
void DefinirRelogioServidor(std::function<QDateTime()> relogio);

// The current branch's record: its EA row (the processed company's CEP when it
// keeps none) and the processed company's district.
struct FilialCorrente {
    QString codigo, nome, endereco, bairro, cep, cidade, uf, cnpj, inscricaoEstadual;
};
FilialCorrente LerFilialCorrente();

// ContabMilenium: the chart with the standard histories, then the entries, one
// 1,620-character line a posting or leg; `excluirImpostos` leaves out those
// whose row written is on a tax account of branch '01'; `andamento` gets each
// line's number from 1.
void LinhasPlanoCMilenium(const Escrever& escrever);
void LinhasLancamentosCMilenium(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                                bool excluirImpostos, const Escrever& escrever,
                                const std::function<void(int)>& andamento = {});
// The tax accounts of branch '01' in the mappings' column order, row by row.
QList<qint64> ContasImpostoCMilenium();

// Contimatic: the company, chart, histories and entry files.
QString LinhaEmpresaContimatic(const FilialCorrente& filial);
void LinhasPlanoContimatic(const Escrever& escrever);
void LinhasHistoricosContimatic(const Escrever& escrever);
void LinhasLancamentosContimatic(const QDate& inicio, const QDate& fim, const QString& lote, const QString& filial,
                                 const Escrever& escrever);

// Telecont: the rows of one origin ('LF' "Escrita Fiscal", 'FC' "Financeiro").
void LinhasTelecont(const QString& origem, const QString& tipo, const QDate& inicio, const QDate& fim,
                    const QString& lote, const QString& filial, const Escrever& escrever);

// The window's routines of layouts 4, 9 and 10, each (first day, last day, lot, branch).
void ExportaCTB_Layout04_CMilenium(TfmCtbRotinaMensal& j, const QDate& inicio, const QDate& fim,
                                   const QString& lote, const QString& filial);
void ExportaCTB_Layout09_Contimatic(TfmCtbRotinaMensal& j, const QDate& inicio, const QDate& fim,
                                    const QString& lote, const QString& filial);
void ExportaCTB_Layout10_Telecont(TfmCtbRotinaMensal& j, const QDate& inicio, const QDate& fim,
                                  const QString& lote, const QString& filial);

// Fills the window's export table with the three routines.
void InstalarExportacoesFixas(TfmCtbRotinaMensal& j);

}  // namespace ctb::monthly_routines
