#include "uOFXReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <libofx/libofx.h>
#include <optional>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define CTB_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CTB_LEAK_CHECKS 1
#endif
#endif
#ifdef CTB_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace ug {

namespace {
QString textoDoErro(const QString& arquivo, int linha, const QString& motivo, const QString& detalhe)
{
    QString t = linha > 0 ? QStringLiteral("Arquivo %1, linha %2: %3.").arg(arquivo).arg(linha).arg(motivo)
                          : QStringLiteral("Arquivo %1: %2.").arg(arquivo, motivo);
    if (!detalhe.isEmpty())
        t += QStringLiteral("\rDetalhe: ") + detalhe;
    return t;
}
}  // namespace

ErroExtrato::ErroExtrato(const QString& arquivo, int linha, const QString& motivo, const QString& detalhe)
    : std::runtime_error(textoDoErro(arquivo, linha, motivo, detalhe).toStdString()), Arquivo(arquivo), Linha(linha),
      Motivo(motivo), Detalhe(detalhe)
{
}

ExtratoNaoBancario::ExtratoNaoBancario(const QString& arquivo, const QString& tipo)
    : std::runtime_error(
          QStringLiteral("O arquivo %1 é um extrato de %2, não de conta bancária.").arg(arquivo, tipo).toStdString()),
      Arquivo(arquivo), Tipo(tipo)
{
}

namespace {

// libofx walks every transaction it holds each time it takes one more, so its
// time grows with the square of a statement's lines (27 s for 40,000). A large
// statement is handed over in parts of this many transactions, each with the
// statement's own beginning and end.
constexpr int TransacoesPorParte = 1000;

// libofx turns a date into an instant by the machine's time zone, which moves
// a late-evening line to another day. Each line's date is handed over as noon
// UTC of the day the file writes, and read back in UTC.
QByteArray dataParaBiblioteca(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "120000[0:GMT]"; }

// The day a DTPOSTED value writes: its first eight digits, whatever time and
// zone follow (the time is in that zone, so the day is the one written).
QDate dataEscrita(const QByteArray& valor)
{
    if (valor.size() < 8)
        return {};
    for (int i = 0; i < 8; ++i)
        if (valor[i] < '0' || valor[i] > '9')
            return {};
    return QDate(valor.left(4).toInt(), valor.mid(4, 2).toInt(), valor.mid(6, 2).toInt());
}

QString tipoTransacao(TransactionType t)
{
    static const char* const nomes[] = {"CREDIT", "DEBIT",  "INT",     "DIV",       "FEE",         "SRVCHG",
                                        "DEP",    "ATM",    "POS",     "XFER",      "CHECK",       "PAYMENT",
                                        "CASH",   "DIRECTDEP", "DIRECTDEBIT", "REPEATPMT", "OTHER"};
    const int i = static_cast<int>(t);
    return i >= 0 && i < int(std::size(nomes)) ? QString::fromLatin1(nomes[i]) : QString();
}

const QString Cartao = QStringLiteral("cartão de crédito");
const QString Investimentos = QStringLiteral("investimentos");

// The largest amount the money type holds in cents, with room for rounding; a
// larger one (or none, as "1e400" gives) is a fault of the file.
constexpr double ValorMaximo = 9e14;

// What the library's callbacks gather from one part.
struct Leitura {
    TListaTransacaoBancaria transacoes;
    int semData = 0;
    QString naoBancario;  // the kind of a card or investment account seen
    int comValor = 0;     // transactions with an amount so far
    int foraDoLimite = 0;  // which of them (1-based) first had an amount out of range
    double valorFora = 0;
};

QString tipoDeConta(const OfxAccountData& conta)
{
    if (!conta.account_type_valid)
        return {};
    switch (conta.account_type) {
    case OfxAccountData::OFX_CREDITCARD:
        return Cartao;
    case OfxAccountData::OFX_INVESTMENT:
    case OfxAccountData::OFX_401K:
        return Investimentos;
    default:
        return {};
    }
}

// libofx never frees the SGML application it makes for each file, nor the
// statement's containers hung on it, and its own functions are not exported by
// name for a suppression to match. Under the leak checker what libofx allocates
// itself is left out, and what the callbacks below allocate is checked again:
// a suppression of the library would hide the callbacks' leaks as well.
#ifdef CTB_LEAK_CHECKS
struct SoBiblioteca {
    SoBiblioteca() { __lsan_disable(); }
    ~SoBiblioteca() { __lsan_enable(); }
};
struct NossoCodigo {
    NossoCodigo() { __lsan_enable(); }
    ~NossoCodigo() { __lsan_disable(); }
};
#else
struct SoBiblioteca {};
struct NossoCodigo {};
#endif

int lerConta(const OfxAccountData d, void* destino)
{
    const NossoCodigo checado;
    auto* leitura = static_cast<Leitura*>(destino);
    if (leitura->naoBancario.isEmpty())
        leitura->naoBancario = tipoDeConta(d);
    return 0;
}

int lerTransacao(const OfxTransactionData d, void* destino)
{
    const NossoCodigo checado;
    auto* leitura = static_cast<Leitura*>(destino);
    if (d.invtransactiontype_valid && leitura->naoBancario.isEmpty())
        leitura->naoBancario = Investimentos;
    // OFC files also report their containers as transactions without an amount.
    if (!d.amount_valid)
        return 0;
    ++leitura->comValor;
    if (!std::isfinite(d.amount) || std::fabs(d.amount) >= ValorMaximo) {
        if (!leitura->foraDoLimite) {
            leitura->foraDoLimite = leitura->comValor;
            leitura->valorFora = d.amount;
        }
        return 0;
    }
    if (!d.date_posted_valid) {
        ++leitura->semData;
        return 0;
    }
    TTransacaoBancaria t;
    if (d.transactiontype_valid)
        t.Tipo = tipoTransacao(d.transactiontype);
    t.Data = QDateTime::fromSecsSinceEpoch(d.date_posted, Qt::UTC).date();
    // The library hands a binary float: round once to the cent.
    t.Valor = ctb::Currency::fromRaw(std::llround(std::fabs(d.amount) * 100.0) * (ctb::Currency::One / 100));
    t.Natureza = d.amount < 0 ? 1 : 0;
    if (d.fi_id_valid)
        t.FITID = QString::fromUtf8(d.fi_id);
    if (d.check_number_valid)
        t.NumeroCheque = QString::fromUtf8(d.check_number);
    if (d.memo_valid)
        t.Memo = QString::fromUtf8(d.memo).trimmed();
    leitura->transacoes.append(t);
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

// The first fault that makes a part unreadable, in the parser's words: its
// errors other than accented letters (libofx hands OFC text to the parser
// already in UTF-8 and the parser complains of every byte above ASCII, yet
// reads it). The parser names the library's copy of the part, by line.
struct Falha {
    int linha = 0;  // in the library's copy
    QString texto;
};

// The parser's complaint said in the user's words: what is wrong at that line,
// by the element it names; the parser's text goes after it as detail.
QString motivoDaFalha(const QString& texto)
{
    static const struct {
        QRegularExpression padrao;
        const char* motivo;  // %1: the element
    } conhecidas[] = {
        {QRegularExpression(QStringLiteral("^element \"([^\"]*)\" undefined")), "elemento <%1> desconhecido"},
        {QRegularExpression(QStringLiteral("^document type does not allow element \"([^\"]*)\" here")),
         "elemento <%1> fora do lugar"},
        {QRegularExpression(QStringLiteral("^end tag for \"([^\"]*)\" omitted")), "falta o fim do elemento <%1>"},
        {QRegularExpression(QStringLiteral("^end tag for element \"([^\"]*)\" which is not open")),
         "fim do elemento <%1>, que não foi aberto"},
        {QRegularExpression(QStringLiteral("^end tag for \"([^\"]*)\" which is not finished")),
         "elemento <%1> incompleto"},
        {QRegularExpression(QStringLiteral("^character data is not allowed here")), "texto fora de um elemento"},
        {QRegularExpression(QStringLiteral("^\"([^\"]*)\" not finished but document ended")),
         "o arquivo termina antes do fim do elemento <%1>"},
    };
    for (const auto& c : conhecidas) {
        const auto m = c.padrao.match(texto);
        if (m.hasMatch()) {
            const QString motivo = QString::fromUtf8(c.motivo);
            return motivo.contains(u"%1") ? motivo.arg(m.captured(1)) : motivo;
        }
    }
    return QStringLiteral("o conteúdo não segue o formato do extrato");
}

std::optional<Falha> primeiraFalha(const QStringList& saida)
{
    static const QRegularExpression erro(QStringLiteral(":(\\d+):\\d+:E: (.*)$"));
    for (const QString& l : saida) {
        if (l.contains(QLatin1String("non SGML character")))
            continue;
        const auto m = erro.match(l);
        if (m.hasMatch())
            return Falha{m.captured(1).toInt(), m.captured(2).trimmed()};
    }
    return std::nullopt;
}

// One text handed to libofx, with where its lines are in the file.
struct Parte {
    QByteArray texto;
    int transacoes = 0;
    // (first line of a stretch in the part, the same line in the file), ascending.
    QList<std::pair<int, int>> trechos;

    int linhaNoArquivo(int linha) const
    {
        auto t = std::upper_bound(trechos.begin(), trechos.end(), linha,
                                  [](int l, const std::pair<int, int>& p) { return l < p.first; });
        if (t == trechos.begin())
            return linha;
        --t;
        return t->second + (linha - t->first);
    }
};

// The file made ready for libofx: every line's date written as the library
// keeps it, lines without a date left out (their line breaks stay, so every
// other line keeps its number), and a large statement cut into parts.
struct Preparo {
    QList<Parte> partes;
    int transacoes = 0;
    int semData = 0;
    int linhasAntes = 0;  // lines the library drops before the statement's first tag
};

Preparo preparar(const QByteArray& dados)
{
    const QByteArray baixo = dados.toLower();
    static const QByteArray Abre = "<stmttrn>", Fecha = "</stmttrn>", Data = "<dtposted>";

    struct Bloco {
        qsizetype inicio, fim;  // in the new text; fim -1 when the file does not close it
    };
    Preparo p;
    QByteArray texto;
    texto.reserve(dados.size() + dados.size() / 8);
    QList<Bloco> blocos;
    bool regular = true;  // every line closed, nothing but blanks between them
    qsizetype copiado = 0;
    for (qsizetype ini = baixo.indexOf(Abre); ini >= 0;) {
        const qsizetype proxima = baixo.indexOf(Abre, ini + Abre.size());
        const qsizetype limite = proxima < 0 ? baixo.size() : proxima;
        qsizetype fim = baixo.indexOf(Fecha, ini + Abre.size());
        fim = fim >= 0 && fim < limite ? fim + Fecha.size() : -1;
        const qsizetype ate = fim >= 0 ? fim : limite;

        qsizetype valorIni = baixo.indexOf(Data, ini);
        QDate data;
        qsizetype valorFim = -1;
        if (valorIni >= 0 && valorIni < ate) {
            valorIni += Data.size();
            valorFim = valorIni;
            while (valorFim < ate && dados[valorFim] != '<' && dados[valorFim] != '\r' && dados[valorFim] != '\n')
                ++valorFim;
            const QByteArray valor = dados.mid(valorIni, valorFim - valorIni).trimmed();
            data = dataEscrita(valor);
        }
        if (data.isValid()) {
            const qsizetype inicio = texto.size() + (ini - copiado);
            texto.append(QByteArrayView(dados).sliced(copiado, valorIni - copiado));
            texto.append(dataParaBiblioteca(data));
            copiado = valorFim;
            blocos.append({inicio, fim >= 0 ? texto.size() + (fim - copiado) : -1});
            ++p.transacoes;
        } else if (fim >= 0) {
            texto.append(QByteArrayView(dados).sliced(copiado, ini - copiado));
            for (qsizetype i = ini; i < fim; ++i)
                if (dados[i] == '\n' || dados[i] == '\r')
                    texto.append(dados[i]);
            copiado = fim;
            ++p.semData;
        } else {
            // Not closed before the next line: left as it is for the library to judge.
            regular = false;
        }
        if (fim < 0)
            regular = false;
        ini = proxima;
    }
    texto.append(QByteArrayView(dados).sliced(copiado));

    // libofx copies the file from the line of its first tag on (an XML file whole).
    const qsizetype ofx = baixo.indexOf("<ofx>"), ofc = baixo.indexOf("<ofc>");
    const qsizetype primeira = ofx < 0 ? ofc : (ofc < 0 ? ofx : std::min(ofx, ofc));
    if (primeira > 0 && !baixo.left(primeira).contains("<?xml"))
        p.linhasAntes = int(dados.left(primeira).count('\n'));

    for (qsizetype i = 1; regular && i < blocos.size(); ++i)
        for (qsizetype c = blocos[i - 1].fim; c < blocos[i].inicio && regular; ++c)
            regular = std::isspace(static_cast<unsigned char>(texto[c]));
    if (!regular || blocos.size() <= TransacoesPorParte) {
        p.partes.append({texto, p.transacoes, {{1, 1}}});
        return p;
    }

    // Line numbers: how many breaks come before a place in the text.
    QList<qsizetype> quebras;
    for (qsizetype i = texto.indexOf('\n'); i >= 0; i = texto.indexOf('\n', i + 1))
        quebras.append(i);
    auto linhaEm = [&](qsizetype pos) {
        return 1 + int(std::lower_bound(quebras.begin(), quebras.end(), pos) - quebras.begin());
    };
    const QByteArrayView inicio = QByteArrayView(texto).first(blocos.first().inicio);
    const QByteArrayView fim = QByteArrayView(texto).sliced(blocos.last().fim);
    const int linhasInicio = int(inicio.count('\n'));
    for (qsizetype a = 0; a < blocos.size(); a += TransacoesPorParte) {
        const qsizetype b = std::min(a + TransacoesPorParte, blocos.size()) - 1;
        const QByteArrayView corpo = QByteArrayView(texto).sliced(blocos[a].inicio, blocos[b].fim - blocos[a].inicio);
        Parte parte;
        parte.transacoes = int(b - a + 1);
        parte.texto.reserve(inicio.size() + corpo.size() + fim.size());
        parte.texto.append(inicio).append(corpo).append(fim);
        const int linhaCorpo = 1 + linhasInicio;
        parte.trechos = {{1, 1},
                         {linhaCorpo, linhaEm(blocos[a].inicio)},
                         {linhaCorpo + int(corpo.count('\n')), linhaEm(blocos.last().fim)}};
        p.partes.append(std::move(parte));
    }
    return p;
}

// The line of the part's n-th amount (1-based), in the file; 0 when not found.
int linhaDoValor(const Parte& parte, int n)
{
    const QByteArray baixo = parte.texto.toLower();
    qsizetype pos = -1;
    for (int i = 0; i < n; ++i)
        if ((pos = baixo.indexOf("<trnamt>", pos + 1)) < 0)
            return 0;
    return parte.linhaNoArquivo(int(baixo.left(pos).count('\n')) + 1);
}

// Reads one part into `leitura`; raises for a part the library cannot read.
void lerParte(const QString& arquivo, const Parte& parte, int linhasAntes, Leitura& leitura)
{
    const int valoresAntes = leitura.comValor;
    QTemporaryFile copia(QDir::temp().filePath(QStringLiteral("extratoXXXXXX.ofx")));
    if (!copia.open() || copia.write(parte.texto) != parte.texto.size() || !copia.flush())
        throw ErroExtrato(arquivo, 0, QStringLiteral("não foi possível prepará-lo para a leitura"));
    copia.close();

    LibofxContextPtr contexto = libofx_get_new_context();
    ofx_set_transaction_cb(contexto, lerTransacao, &leitura);
    ofx_set_account_cb(contexto, lerConta, &leitura);
    int status;
    QStringList saida;
    {
        CapturaErros captura;
        const QByteArray nome = QFile::encodeName(copia.fileName());
        const SoBiblioteca soBiblioteca;
        status = libofx_proc_file(contexto, nome.constData(), AUTODETECT);
        saida = captura.linhas();
    }
    libofx_free_context(contexto);
    // A card or investment statement says so, whatever else the parser thinks of it.
    if (!leitura.naoBancario.isEmpty())
        throw ExtratoNaoBancario(arquivo, leitura.naoBancario);
    if (leitura.foraDoLimite)
        throw ErroExtrato(arquivo, linhaDoValor(parte, leitura.foraDoLimite - valoresAntes),
                          QStringLiteral("valor fora dos limites (%1)").arg(leitura.valorFora, 0, 'g', 17));
    if (status == 0)
        return;
    if (const auto falha = primeiraFalha(saida))
        throw ErroExtrato(arquivo, parte.linhaNoArquivo(falha->linha + linhasAntes), motivoDaFalha(falha->texto),
                          falha->texto);
    if (status < 0)
        throw ErroExtrato(arquivo, 0, QStringLiteral("não é um extrato OFX ou OFC"));
}

}  // namespace

void TOFXReader::ParseOFXFile(const QString& arquivo) { ParseOFXFile(arquivo, {}); }

bool TOFXReader::ParseOFXFile(const QString& arquivo, const Andamento& andamento)
{
    m_transacoes.clear();
    m_semData = 0;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroExtrato(arquivo, 0, QStringLiteral("não foi possível abri-lo (%1)").arg(f.errorString()));
    const Preparo preparo = preparar(f.readAll());
    f.close();

    Leitura leitura;
    int lidas = 0;
    if (andamento && !andamento(0, preparo.transacoes))
        return false;
    for (const Parte& parte : preparo.partes) {
        lerParte(arquivo, parte, preparo.linhasAntes, leitura);
        lidas += parte.transacoes;
        if (andamento && !andamento(lidas, preparo.transacoes))
            return false;
    }
    m_transacoes = std::move(leitura.transacoes);
    m_semData = preparo.semData + leitura.semData;
    return true;
}

void TOFXReader::PegaTransacoesBancarias(TListaTransacaoBancaria& lista) const { lista.append(m_transacoes); }

}  // namespace ug
