#include "uArquivoDominio.h"

#include "Output.h"
#include "uTextos.h"

namespace ug {

using ctb::Currency;
using ctb::RoundMode;

namespace {

// Texts as the file holds them: no line breaks (a break would split the record),
// one byte per character.
QString textoArquivo(const QString& texto)
{
    QString t = texto;
    t.remove(u'\r').remove(u'\n');
    return TextoUmByte(t);
}

QString brancos(const QString& texto, int largura) { return RetornaCampoTamanho(textoArquivo(texto), largura); }

QString zeros(const QString& texto, int largura)
{
    return RetornaCampoTamanhoCaracter(textoArquivo(texto), largura, QStringLiteral("0"));
}

QString data(const QDate& d)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        throw std::invalid_argument("data inválida no registro Domínio");
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.year(), 4, 10, QChar(u'0'));
}

QString valor(Currency v)
{
    const qint64 centavos = v.rounded(2, RoundMode::HalfAwayFromZero).raw() / 100;
    if (centavos < 0 || centavos > kDominioMaiorCentavos)
        throw std::invalid_argument("valor fora do registro Domínio");
    return QString::number(centavos).rightJustified(15, u'0');
}

struct Escritor {
    QString operator()(const DominioCabecalho& r) const
    {
        return QStringLiteral("01") + zeros(r.empresa, 7) + brancos(r.cnpj, 14) + data(r.inicio) + data(r.fim) +
               brancos(r.fixo1, 1) + brancos(r.tipoNota, 2) + brancos(r.constante, 5) + brancos(r.sistema, 1) +
               brancos(r.fixo2, 2);
    }
    QString operator()(const DominioLote& r) const
    {
        return QStringLiteral("02") + zeros(r.sequencia, 7) + brancos(r.tipo, 1) + data(r.data) +
               brancos(r.usuario, 30) + QString(100, u' ');
    }
    QString operator()(const DominioLancamento& r) const
    {
        return QStringLiteral("03") + zeros(r.sequencia, 7) + zeros(r.contaDebito, 7) + zeros(r.contaCredito, 7) +
               valor(r.valor) + zeros(r.historicoPadrao, 7) + brancos(r.historico, 512) + zeros(r.filial, 7) +
               QString(100, u' ');
    }
    QString operator()(const DominioRateio& r) const
    {
        return QStringLiteral("05") + zeros(r.sequencia, 7) + zeros(r.centroDebito, 7) + zeros(r.centroCredito, 7) +
               valor(r.valor);
    }
    QString operator()(const DominioFim&) const { return QStringLiteral("99") + QString(98, u'0'); }
};

// The fields of one line by their 1-based positions.
class Campos {
public:
    Campos(const QString& linha, int numero, int largura)
        : m_linha(linha.size() < largura ? linha.leftJustified(largura) : linha), m_numero(numero)
    {
    }
    // Trimmed of blanks; control characters read as blanks, as they are written.
    QString texto(int de, int ate) const { return TextoUmByte(bruto(de, ate)).trimmed(); }
    QDate data(int de, int ate) const
    {
        const QString t = bruto(de, ate);
        bool ok = t.size() == 10 && t[2] == u'/' && t[5] == u'/';
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
            ok = ok && t[i] >= u'0' && t[i] <= u'9';
        const QDate d = ok ? QDate(t.mid(6, 4).toInt(), t.mid(3, 2).toInt(), t.left(2).toInt()) : QDate();
        if (!d.isValid() || d.year() < 1)
            throw ErroDominio(m_numero, QStringLiteral("data inválida nas posições %1-%2: \"%3\".")
                                            .arg(de)
                                            .arg(ate)
                                            .arg(TextoUmByte(t)));
        return d;
    }
    Currency valor(int de, int ate) const
    {
        // Blanks may stand before the digits, never after or between them.
        QString t = bruto(de, ate);
        while (t.startsWith(u' '))
            t.remove(0, 1);
        bool ok = !t.isEmpty();
        for (const QChar c : t)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            throw ErroDominio(m_numero, QStringLiteral("valor inválido nas posições %1-%2: \"%3\".")
                                            .arg(de)
                                            .arg(ate)
                                            .arg(TextoUmByte(bruto(de, ate))));
        return Currency::fromRaw(t.toLongLong() * 100);
    }

private:
    QString bruto(int de, int ate) const { return m_linha.mid(de - 1, ate - de + 1); }
    QString m_linha;
    int m_numero;
};

}  // namespace

ErroDominio::ErroDominio(int linha, const QString& motivo)
    : std::runtime_error(QStringLiteral("Linha %1: %2").arg(linha).arg(motivo).toStdString()), m_linha(linha)
{
}

QString LinhaDominio(const RegistroDominio& registro) { return std::visit(Escritor{}, registro); }

std::optional<RegistroDominio> LerLinhaDominio(const QString& linha, int numero)
{
    const QStringView tipo = QStringView(linha).left(2);
    if (tipo == u"01") {
        const Campos c(linha, numero, kDominioLargura01);
        return DominioCabecalho{c.texto(3, 9),   c.texto(10, 23),  c.data(24, 33), c.data(34, 43), c.texto(44, 44),
                                c.texto(45, 46), c.texto(47, 51), c.texto(52, 52), c.texto(53, 54)};
    }
    if (tipo == u"02") {
        const Campos c(linha, numero, kDominioLargura02);
        return DominioLote{c.texto(3, 9), c.texto(10, 10), c.data(11, 20), c.texto(21, 50)};
    }
    if (tipo == u"03") {
        const Campos c(linha, numero, kDominioLargura03);
        return DominioLancamento{c.texto(3, 9),   c.texto(10, 16),   c.texto(17, 23),  c.valor(24, 38),
                                 c.texto(39, 45), c.texto(46, 557), c.texto(558, 564)};
    }
    if (tipo == u"05") {
        const Campos c(linha, numero, kDominioLargura05);
        return DominioRateio{c.texto(3, 9), c.texto(10, 16), c.texto(17, 23), c.valor(24, 38)};
    }
    if (tipo == u"99")
        return DominioFim{};
    return std::nullopt;
}

QStringList LinhasArquivoDominio(const QByteArray& conteudo)
{
    QStringList linhas = ctb::report::fromTextFile(conteudo).split(u'\n');
    for (QString& l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return linhas;
}

QList<RegistroDominio> LerArquivoDominio(const QByteArray& conteudo)
{
    QList<RegistroDominio> registros;
    const QStringList linhas = LinhasArquivoDominio(conteudo);
    for (int i = 0; i < linhas.size(); ++i) {
        if (auto r = LerLinhaDominio(linhas[i], i + 1))
            registros << std::move(*r);
    }
    return registros;
}

}  // namespace ug
