#pragma once
// The monophasic PIS/COFINS codes (ACEC16NCNT): the base dataset quClasMonofasico
// and the reader of the SPED table those codes are imported from.

#include "Field.h"
#include "Scaled.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace ctb::db {
class Query;
}

namespace ug {

// dmGlobal's quClasMonofasico, made on first use among the data module's datasets
// held by name, and freed with them before the connection closes.
ctb::db::Query& quClasMonofasico();

// The fields of a line of a SPED table, split on "|" into `lista` (emptied
// first). A line that starts with "|" has that empty first field dropped, so
// that field 0 is always the line's code.
void CriaRegistroStringList(const QString& linha, QStringList& lista);

// A column of a register whose rows are keyed by a typed code, in table order.
struct ColunaCadastro {
    const char* nome;
    ctb::db::FieldType tipo;
    int tamanho;
    const char* rotulo;
};
// Declares the columns on the dataset with their captions (numbers with four
// places, shown "0.00##"), the statements by the first column, the code: a whole
// number of up to three digits when typed, unique on insert; a save or delete is
// commit-retained.
void DefinirCadastroCodigo(ctb::db::Query& q, const QString& tabela, std::initializer_list<ColunaCadastro> colunas);

// Declares the fields, captions, statements and rules of quClasMonofasico: the
// code is a whole number of up to three digits, unique; a saved or deleted row
// is commit-retained.
void DefinirClasMonofasico(ctb::db::Query& q);

// One code of the SPED table, as it goes into ACEC16NCNT.
struct LinhaTabelaSPED {
    int linha = 0;  // its line in the file, the header being line 1
    QString codigo, descricao, ncm, ncmEx;
    ctb::Scaled pis, cofins;
};

// A line of an imported file that cannot be taken: nothing of the file is written.
class ErroLinhaArquivo : public std::runtime_error {
public:
    // conclusao: what the message ends with, e.g. "Nada foi importado."
    ErroLinhaArquivo(int linha, const QString& motivo, const QString& conclusao);
    int linha() const { return m_linha; }
    const QString& motivo() const { return m_motivo; }
    // "Linha 3 inválida: <motivo>. <conclusao>"
    QString mensagem() const;

private:
    int m_linha;
    QString m_motivo, m_conclusao;
};

// A line the SPED table cannot take: "... Nada foi importado."
class ErroTabelaSPED : public ErroLinhaArquivo {
public:
    ErroTabelaSPED(int linha, const QString& motivo);
};

// A field's text quoted in such a message, cut after 20 characters.
QString CitadoNaMensagem(const QString& texto);

// The lines of a text, each ending at CR LF, LF or a lone CR.
QStringList LinhasTexto(const QString& texto);
// A rate as the tables write it: a pt-BR number ("1,65", "1.234,5"), or with "."
// as the decimal separator when there is no ",". Not negative, at most four
// places; nothing otherwise.
bool AliquotaTabelaSPED(const QString& texto, ctb::Scaled& aliquota);
// Every line after the header, blank ones skipped, split by CriaRegistroStringList:
// fields 0 code, 1 description, 3 NCM, 4 NCM exception, 7 PIS and 8 COFINS rates,
// each trimmed. The whole file is read before anything is written, so the first
// bad line (fewer than nine fields, no code, a text wider than its column, a rate
// that is no rate) raises ErroTabelaSPED.
std::vector<LinhaTabelaSPED> LerTabelaSPED(const QByteArray& conteudo);

}  // namespace ug
