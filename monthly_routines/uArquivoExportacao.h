#pragma once
// What every entry-export file shares: field texts that never follow the
// machine's locale, fixed-width records whose fields are checked, the file's name
// under the system folder and its writing, announcing and showing.

#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ug {
class GravadorTexto;
}

namespace ctb::monthly_routines {

// An amount or a code wider than its field: the export stops and writes nothing,
// since a wider field would shift every field after it.
class CampoNaoCabe : public std::runtime_error {
public:
    CampoNaoCabe(const QString& campo, const QString& valor);
    QString mensagem() const { return QString::fromStdString(what()); }
};

// The text without its line breaks (CR and LF), the lines joined with nothing.
QString SemQuebras(const QString& texto);

// A text as a field of an export file holds it: its line breaks removed
// (SemQuebras), then in the file's code page (ug::TextoUmByte: composed, a
// character Windows-1252 lacks as "?", nothing transliterated, any other
// control character a blank). Each character is then one byte of the file, so a
// width counted on it, cut or filled, is counted in the file's bytes.
QString TextoCampo(const QString& texto);

// A text as one field of a line whose fields `separador` parts: TextoCampo
// first, then the separator as "-", so the receiving system finds every field
// where its layout puts it and every line whole, whatever a history or name
// holds (a look-alike of the separator is a "?", never the separator). No
// layout quotes its fields, so a quote is written as it is. A field with a
// width is cut or filled after this, on its result.
QString CampoSeparado(const QString& texto, QChar separador);
// The fields, each through CampoSeparado, joined by the separator.
QString LinhaSeparada(const QStringList& campos, QChar separador);

// Amounts, rounded half away from zero to hundredths.
QString ValorPonto(Currency valor);                               // "1234.50"
QString ValorMilhar(Currency valor);                              // "1.234,50"
QString ValorFormatoPonto(Currency valor, const QString& formato); // "0000000000000.00" -> "0000000001234.50"
QString ValorCentavos(Currency valor);                            // "123450"
QString ValorCurto(Currency valor);                               // "1234,5", "12", "0,05"
// A whole number with at least the zeros of `formato` ("00000"); longer is written whole.
QString NumeroFormato(qint64 numero, const QString& formato);
QString DataAAAAMMDD(const QDate& data);  // "20120305"
QString DataDDMMAAAA(const QDate& data);  // "05032012"
QString DataDMA(const QDate& data);       // "5/3/2012"

// One line of fixed width: fields at the 1-based positions a layout gives,
// blanks where no field is. Texts lose their line breaks and are cut to the
// field; amounts and codes that do not fit raise CampoNaoCabe.
class RegistroFixo {
public:
    explicit RegistroFixo(int comprimento);
    // Left-aligned, `preenchimento` after it (before it when `direita`).
    RegistroFixo& texto(int posicao, int largura, const QString& valor, QChar preenchimento = u' ',
                        bool direita = false);
    // A code right-aligned with zeros in front.
    RegistroFixo& codigo(const QString& campo, int posicao, int largura, qint64 valor);
    // An amount in hundredths, right-aligned with zeros in front; a negative one does not fit.
    RegistroFixo& valor(const QString& campo, int posicao, int largura, Currency valor);
    // A code or an amount already as text, filled as texto() fills; longer than the field does not fit.
    RegistroFixo& codigoTexto(const QString& campo, int posicao, int largura, const QString& valor,
                              QChar preenchimento = u' ', bool direita = false);
    // The line, checked to be exactly its width.
    QString linha() const;

private:
    void colocar(int posicao, int largura, const QString& campo);
    QString m_linha;
};

// How an export that writes postings writes a row. A posting of two rows, a
// pair (one names the other) or two rows linked to none that mirror each other,
// is one line with both accounts, written from its first row; any other row is a
// leg, written on its own account and side, the contra-account it names not a
// second account of the line, as the ledger counts it; a row that carries
// nothing is not written.
enum class Forma {
    Lancamento,  // the whole posting: both accounts on the line
    Perna,       // one side: its own account on its side, nothing on the other
    Omitida,     // the other row of a posting written already, or a row of no amount
};

// A row as FormasDoDia reads it.
struct LadoDoLancamento {
    bool par = false;     // one of the two rows of a pair (the other left out of the selection)
    bool ligada = false;  // names a row, is named by one, or shares its correlated group
    QDate data;
    QString lote, documento;
    qint64 conta = 0, contrapartida = 0;
    Currency debito, credito;
};

// The forms of one day's rows, in their order. Rows linked to none mirror each
// other when they share date, lot, document and amount, the account of one is
// the contra-account of the other, and one is a debit and the other a credit
// (the apportionment's copies, the billing import's rows); mirrors pair off one
// to one, first come first paired, so two equal postings give two lines and a
// third row left over is a leg.
QList<Forma> FormasDoDia(const QList<LadoDoLancamento>& dia);

// The clock that stamps the file names; tests set their own (nullptr: the real one).
QDateTime AgoraExportacao();
void DefinirRelogioExportacao(std::function<QDateTime()> relogio);

// system folder + `pasta` ("ctb_exportacao" or "contint") + "/" + base + "ddmmyy_hhmmss" + extensao.
QString CaminhoExportacao(const QString& pasta, const QString& base, const QString& extensao);

QString MensagemExportacao(const QString& caminho);  // "Arquivo de exportação gerado com sucesso: [<path>]."

// An export file being written: Windows-1252, CR LF, each line as it comes into
// a temporary file beside the target; only gravar() moves it into place, so a
// run that stops half-way leaves no file. A file that cannot be made or written
// shows "Não foi possível gravar o arquivo <path>." and stops the run.
class ArquivoExportacao {
public:
    explicit ArquivoExportacao(const QString& caminho);
    ~ArquivoExportacao();
    void linha(const QString& texto);
    void gravar();
    // gravar(), then announces the file with `mensagem` and shows it.
    void concluir(const QString& mensagem);
    const QString& caminho() const { return m_caminho; }

private:
    QString m_caminho;
    std::unique_ptr<ug::GravadorTexto> m_gravador;
};

// The lines written whole, announced and shown, as ArquivoExportacao does.
void GravaExportacao(const QStringList& linhas, const QString& caminho, const QString& mensagem);

}  // namespace ctb::monthly_routines
