#include "uArquivoExportacao.h"

#include "PtBr.h"
#include "Udatamod.h"
#include "uArquivoTexto.h"
#include "uGeraTexto.h"
#include "uMensagens.h"
#include "uTextos.h"

#include <QDir>
#include <QFileInfo>

namespace ctb::monthly_routines {

namespace {

std::function<QDateTime()>& relogio()
{
    static std::function<QDateTime()> r;
    return r;
}

Currency centavos(Currency valor) { return valor.rounded(2, RoundMode::HalfAwayFromZero); }

// Formats of zeros alone ("00000", "0000000000000.00") are written directly:
// long files use them on every line, and reading the pattern each time costs.
bool soZeros(QStringView t)
{
    for (const QChar c : t)
        if (c != u'0')
            return false;
    return !t.isEmpty();
}

QString doisDigitos(int n) { return QString::number(n).rightJustified(2, u'0'); }

}  // namespace

CampoNaoCabe::CampoNaoCabe(const QString& campo, const QString& valor)
    : std::runtime_error(
          QStringLiteral("Valor não cabe no campo %1: %2. Operação Cancelada.").arg(campo, valor).toStdString())
{
}

QString SemQuebras(const QString& texto)
{
    QString t = texto;
    t.remove(u'\r').remove(u'\n');
    return t;
}

QString TextoCampo(const QString& texto) { return ug::TextoUmByte(SemQuebras(texto)); }

QString CampoSeparado(const QString& texto, QChar separador) { return TextoCampo(texto).replace(separador, u'-'); }

QString LinhaSeparada(const QStringList& campos, QChar separador)
{
    QStringList seguros;
    seguros.reserve(campos.size());
    for (const QString& c : campos)
        seguros << CampoSeparado(c, separador);
    return seguros.join(separador);
}

QString ValorPonto(Currency valor) { return ValorFormatoPonto(valor, QStringLiteral("0.00")); }

QString ValorMilhar(Currency valor) { return ptbr::formatNumber(centavos(valor), QStringLiteral("#,##0.00")); }

QString ValorFormatoPonto(Currency valor, const QString& formato)
{
    const qsizetype ponto = formato.indexOf(u'.');
    if (ponto > 0 && formato.size() - ponto - 1 == 2 && soZeros(QStringView(formato).left(ponto)) &&
        soZeros(QStringView(formato).mid(ponto + 1)) && valor.sign() >= 0) {
        const qint64 c = centavos(valor).raw() / 100;
        return QString::number(c / 100).rightJustified(ponto, u'0') + u'.' + doisDigitos(int(c % 100));
    }
    // pt-BR writes the decimal comma; these files want a point and no grouping.
    return ptbr::formatNumber(centavos(valor), formato).replace(u',', u'.');
}

QString ValorCentavos(Currency valor) { return QString::number(centavos(valor).raw() / 100); }

QString ValorCurto(Currency valor) { return ptbr::formatNumber(centavos(valor), QStringLiteral("0.##")); }

QString NumeroFormato(qint64 numero, const QString& formato)
{
    if (numero >= 0 && soZeros(formato))
        return QString::number(numero).rightJustified(formato.size(), u'0');
    return ptbr::formatNumber(std::int64_t(numero), formato);
}

QString DataAAAAMMDD(const QDate& data) { return ptbr::formatDate(data, QStringLiteral("yyyymmdd")); }
QString DataDDMMAAAA(const QDate& data)
{
    if (!data.isValid() || data.year() < 1000)
        return ptbr::formatDate(data, QStringLiteral("ddmmyyyy"));
    return doisDigitos(data.day()) + doisDigitos(data.month()) + QString::number(data.year());
}
QString DataDMA(const QDate& data) { return ptbr::formatDate(data, QStringLiteral("d/m/yyyy")); }

RegistroFixo::RegistroFixo(int comprimento) : m_linha(comprimento, u' ') {}

void RegistroFixo::colocar(int posicao, int largura, const QString& campo)
{
    if (posicao < 1 || largura < 0 || posicao - 1 + largura > m_linha.size() || campo.size() != largura)
        throw std::logic_error(QStringLiteral("Campo fora do registro: posição %1, tamanho %2.")
                                   .arg(posicao)
                                   .arg(largura)
                                   .toStdString());
    m_linha.replace(posicao - 1, largura, campo);
}

RegistroFixo& RegistroFixo::texto(int posicao, int largura, const QString& valor, QChar preenchimento, bool direita)
{
    // One byte per character in the file, so the widths hold once it is written.
    colocar(posicao, largura, ug::RetornaCampoTamanho(TextoCampo(valor), QString(preenchimento), largura, direita));
    return *this;
}

RegistroFixo& RegistroFixo::codigo(const QString& campo, int posicao, int largura, qint64 valor)
{
    const QString t = QString::number(valor);
    if (valor < 0 || t.size() > largura)
        throw CampoNaoCabe(campo, t);
    colocar(posicao, largura, t.rightJustified(largura, u'0'));
    return *this;
}

RegistroFixo& RegistroFixo::valor(const QString& campo, int posicao, int largura, Currency v)
{
    const QString t = ValorCentavos(v);
    if (v.sign() < 0 || t.size() > largura)
        throw CampoNaoCabe(campo, ValorMilhar(v));
    colocar(posicao, largura, t.rightJustified(largura, u'0'));
    return *this;
}

RegistroFixo& RegistroFixo::codigoTexto(const QString& campo, int posicao, int largura, const QString& valor,
                                        QChar preenchimento, bool direita)
{
    if (TextoCampo(valor).size() > largura)
        throw CampoNaoCabe(campo, valor);
    return texto(posicao, largura, valor, preenchimento, direita);
}

QString RegistroFixo::linha() const { return m_linha; }

QDateTime AgoraExportacao() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

void DefinirRelogioExportacao(std::function<QDateTime()> r) { relogio() = std::move(r); }

QString CaminhoExportacao(const QString& pasta, const QString& base, const QString& extensao)
{
    const QString carimbo = ptbr::formatDateTime(AgoraExportacao(), QStringLiteral("ddmmyy_hhnnss"));
    return QDir(ug::dmGlobal->sCaminhoSistema).filePath(pasta + u'/' + base + carimbo + extensao);
}

QString MensagemExportacao(const QString& caminho)
{
    return QStringLiteral("Arquivo de exportação gerado com sucesso: [%1].").arg(QDir::toNativeSeparators(caminho));
}

namespace {
[[noreturn]] void naoGravou(const QString& caminho)
{
    ug::MostraErro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(caminho)));
}
}  // namespace

ArquivoExportacao::ArquivoExportacao(const QString& caminho) : m_caminho(caminho)
{
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
        naoGravou(caminho);
    try {
        m_gravador = std::make_unique<ug::GravadorTexto>(caminho);
    } catch (const std::runtime_error&) {
        naoGravou(caminho);
    }
}

ArquivoExportacao::~ArquivoExportacao() = default;

void ArquivoExportacao::linha(const QString& texto)
{
    try {
        m_gravador->linha(texto);
    } catch (const std::runtime_error&) {
        naoGravou(m_caminho);
    }
}

void ArquivoExportacao::gravar()
{
    try {
        m_gravador->concluir();
    } catch (const std::runtime_error&) {
        naoGravou(m_caminho);
    }
}

void ArquivoExportacao::concluir(const QString& mensagem)
{
    gravar();
    ug::MostraAviso(mensagem, false);
    ug::MostrarArquivo(m_caminho);
}

void GravaExportacao(const QStringList& linhas, const QString& caminho, const QString& mensagem)
{
    ArquivoExportacao arquivo(caminho);
    for (const QString& l : linhas)
        arquivo.linha(l);
    arquivo.concluir(mensagem);
}

QList<Forma> FormasDoDia(const QList<LadoDoLancamento>& dia)
{
    QList<Forma> formas(dia.size(), Forma::Perna);
    // Mirror key -> rows waiting for their mirror, all of one side.
    QHash<QString, QList<qsizetype>> esperando;
    for (qsizetype i = 0; i < dia.size(); ++i) {
        const LadoDoLancamento& l = dia.at(i);
        const bool debito = !l.debito.isZero();
        const Currency valor = debito ? l.debito : l.credito;
        if (valor.isZero()) {
            formas[i] = Forma::Omitida;
            continue;
        }
        if (l.par) {
            formas[i] = Forma::Lancamento;
            continue;
        }
        // Oriented as the posting reads: debit account, credit account, amount.
        const qint64 contaDebito = debito ? l.conta : l.contrapartida;
        const qint64 contaCredito = debito ? l.contrapartida : l.conta;
        if (l.ligada || contaDebito <= 0 || contaCredito <= 0)
            continue;
        const QString chave = QStringList{l.data.toString(Qt::ISODate), l.lote, l.documento.trimmed(),
                                          QString::number(contaDebito), QString::number(contaCredito),
                                          QString::fromStdString(valor.toString())}
                                  .join(u'|');
        QList<qsizetype>& fila = esperando[chave];
        // A waiting row of the other side takes this one as its mirror.
        if (!fila.isEmpty() && debito != !dia.at(fila.front()).debito.isZero()) {
            formas[fila.takeFirst()] = Forma::Lancamento;
            formas[i] = Forma::Omitida;
        } else {
            fila << i;
        }
    }
    return formas;
}

}  // namespace ctb::monthly_routines
