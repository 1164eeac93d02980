#pragma once
// The published approximate-tax rate file (";" fields, a header line) and its two
// imports: the national and import rates of every classification whose number
// starts with the file's NCM, or the four rates of a branch and its state in
// AFVC1201IBPT.

#include "Scaled.h"
#include "uClasMonofasico.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace ctb::fiscal_books {

// A line without variation, as both imports take it.
struct LinhaIBPT {
    int linha = 0;  // its line in the file, the header being line 1
    QString ncm;    // column 1 as the file writes it, trimmed: eight digits for goods, other lengths for services
    QString variacao, tabela, descricao, versao;
    QString textos[4];  // the four rate columns as the file writes them, for the traces
    Scaled nacional, importado, estadual, municipal;
    // Eight digits: a code the classifications are numbered by.
    bool oitoDigitos() const;
    // The other two forms classifications are numbered in: "NNNN.NN.NN", "NNNN.NNNN".
    QString comPontos() const;
    QString meioPonto() const;
};

struct ArquivoIBPT {
    int linhasDados = 0;           // every line after the header, variations included
    std::vector<LinhaIBPT> linhas;  // those without variation, in file order
};

// A line the imports cannot take: "Linha 3 inválida: <motivo>. Nada foi atualizado."
class ErroArquivoIBPT : public ug::ErroLinhaArquivo {
public:
    ErroArquivoIBPT(int linha, const QString& motivo);
};

// A rate as the file writes it: digits with "." as the decimal separator, whatever
// the locale, at most four places; empty counts as 0. Nothing otherwise.
bool AliquotaIBPT(const QString& texto, Scaled& aliquota);
// The whole file (UTF-8 when valid, else Windows-1252), blank lines skipped. Lines
// whose column 2 is not empty after trimming are counted and left alone; every
// other one needs an NCM (of any length), rates AliquotaIBPT takes and a version
// of up to 20 characters, or the first that lacks them raises ErroArquivoIBPT.
ArquivoIBPT LerArquivoIBPT(const QByteArray& conteudo);

// Per classification: the lines of eight-digit NCMs sorted by NCM, each setting
// FLALIQIMPOSTONAC and FLALIQIMPOSTOIMP of the classifications whose NUMERO_CF
// starts with the NCM in any of its three forms, commit-retained one by one,
// under the progress window (two steps a line: the file, then the updates). A
// line of another length is left out (a short prefix would set whole chapters)
// and counted in `ignoradas`. With bDetectarErroSQL each update is shown first.
// A failed update is shown by ExecutaSQL and ends the run with false; the lines
// done before it stay.
bool AtualizaImpostosClassificacao(const ArquivoIBPT& arquivo, int* ignoradas = nullptr);

// Per branch: each line inserted for the branch, its state (EA.ESTADO) and the NCM,
// or its existing row updated; each row commit-retained. A row that fails is
// shown and skipped. Any other failure is traced and shown, and ends the run
// (returning false); the rows written stay.
struct ResultadoIBPT {
    int inseridos = 0, atualizados = 0, falhas = 0;
};
bool ImportaImpostosFilial(const ArquivoIBPT& arquivo, const QString& filial, ResultadoIBPT* resultado = nullptr);

}  // namespace ctb::fiscal_books
