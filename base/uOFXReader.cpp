#include "uOFXReader.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <cmath>
#include <libofx/libofx.h>
#include <stdexcept>
#include <unistd.h>

namespace ug {

namespace {

QString tipoTransacao(TransactionType t)
{
    static const char* const nomes[] = {"CREDIT", "DEBIT",  "INT",     "DIV",       "FEE",         "SRVCHG",
                                        "DEP",    "ATM",    "POS",     "XFER",      "CHECK",       "PAYMENT",
                                        "CASH",   "DIRECTDEP", "DIRECTDEBIT", "REPEATPMT", "OTHER"};
    const int i = static_cast<int>(t);
    return i >= 0 && i < int(std::size(nomes)) ? QString::fromLatin1(nomes[i]) : QString();
}

int lerTransacao(const OfxTransactionData d, void* destino)
{
    // OFC files also report their containers as transactions without an amount.
    if (!d.amount_valid)
        return 0;
    TTransacaoBancaria t;
    if (d.transactiontype_valid)
        t.Tipo = tipoTransacao(d.transactiontype);
    if (d.date_posted_valid)
        t.Data = QDateTime::fromSecsSinceEpoch(d.date_posted).date();
    // The library hands a binary float: round once to the cent.
    t.Valor = ctb::Currency::fromRaw(std::llround(std::fabs(d.amount) * 100.0) * (ctb::Currency::One / 100));
    t.Natureza = d.amount < 0 ? 1 : 0;
    if (d.fi_id_valid)
        t.FITID = QString::fromUtf8(d.fi_id);
    if (d.check_number_valid)
        t.NumeroCheque = QString::fromUtf8(d.check_number);
    if (d.memo_valid)
        t.Memo = QString::fromUtf8(d.memo).trimmed();
    static_cast<TListaTransacaoBancaria*>(destino)->append(t);
    return 0;
}

// libofx writes its errors to stderr and returns only a status; they are caught
// there for the message the user sees.
class CapturaErros {
public:
    CapturaErros()
    {
        if (m_arquivo.open()) {
            std::fflush(stderr);
            m_anterior = ::dup(STDERR_FILENO);
            ::dup2(m_arquivo.handle(), STDERR_FILENO);
        }
    }
    ~CapturaErros() { restaura(); }
    QStringList linhas()
    {
        restaura();
        QFile f(m_arquivo.fileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QByteArray& linha : f.readAll().split('\n'))
            out << QString::fromUtf8(linha).trimmed();
        return out;
    }

private:
    void restaura()
    {
        if (m_anterior < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_anterior, STDERR_FILENO);
        ::close(m_anterior);
        m_anterior = -1;
    }
    QTemporaryFile m_arquivo;
    int m_anterior = -1;
};

// What makes the file unreadable, in the library's words: its own errors other
// than elements it merely ignores, and the SGML parser's errors other than
// accented letters (libofx hands OFC text to the parser already in UTF-8 and
// the parser complains of every byte above ASCII, yet reads it).
struct Falhas {
    QStringList biblioteca;  // "LibOFX ERROR: ..."
    QStringList parser;      // "line:column:E: ..."
};

Falhas falhas(const QStringList& linhas)
{
    Falhas f;
    for (const QString& l : linhas) {
        if (l.startsWith(QLatin1String("LibOFX ERROR:"))) {
            if (!l.contains(QLatin1String("WRITEME")) && !f.biblioteca.contains(l))
                f.biblioteca << l;
        } else if (l.contains(QLatin1String(":E: ")) && !l.contains(QLatin1String("non SGML character"))) {
            // The parser names the library's temporary copy: keep line and column.
            f.parser << l.mid(l.indexOf(u':') + 1);
        }
    }
    return f;
}

}  // namespace

void TOFXReader::ParseOFXFile(const QString& arquivo)
{
    m_transacoes.clear();
    TListaTransacaoBancaria lidas;
    LibofxContextPtr contexto = libofx_get_new_context();
    ofx_set_transaction_cb(contexto, lerTransacao, &lidas);
    int status;
    QStringList saida;
    {
        CapturaErros captura;
        status = libofx_proc_file(contexto, QFile::encodeName(arquivo).constData(), AUTODETECT);
        saida = captura.linhas();
    }
    libofx_free_context(contexto);
    if (status != 0) {
        const Falhas f = falhas(saida);
        if (status < 0 || !f.parser.isEmpty()) {
            QStringList texto = f.biblioteca + f.parser;
            if (texto.isEmpty())
                texto << QStringLiteral("LibOFX ERROR: %1").arg(arquivo);
            throw std::runtime_error(texto.join(QLatin1Char('\n')).toStdString());
        }
    }
    m_transacoes = lidas;
}

void TOFXReader::PegaTransacoesBancarias(TListaTransacaoBancaria& lista) const { lista.append(m_transacoes); }

}  // namespace ug
