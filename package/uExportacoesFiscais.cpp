// The module's exported DARF and withholding functions: dates cross as
// "yyyy-mm-dd", amounts as ten-thousandths.
#include "TavoCtb70.h"

#include "Currency.h"
#include "Guard.h"
#include "uCtbDARF.h"
#include "uCtbDatasDARF.h"
#include "uDataCtb.h"
#include "uDataLFRetencao.h"
#include "uMensagens.h"

#include <QDate>
#include <QRegularExpression>
#include <cstring>
#include <optional>

using namespace ctb;

namespace {

QString utf8(const char* s) { return QString::fromUtf8(s ? s : ""); }

// Dates cross the module's boundary as "yyyy-mm-dd" and nothing else.
std::optional<QDate> dataExportada(const char* texto)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = QString::fromUtf8(texto);
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(t, Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

}  // namespace

extern "C" {

int CalcularDatasDARF(const char* tipo, const char* periodicidade, const char* data, char* resultado,
                      int resultadoSize)
{
    const std::optional<QDate> d = dataExportada(data);
    if (!d || !resultado || resultadoSize < 11)
        return 0;
    const QDate calculada =
        frame::CalcularDatasDARF(utf8(tipo), utf8(periodicidade), *d).value_or(frame::DataZeroDARF());
    const QByteArray texto = calculada.toString(Qt::ISODate).toLatin1();
    if (texto.size() != 10)  // a year past 9999 has no such text: no date, not an empty success
        return 0;
    std::memcpy(resultado, texto.constData(), std::size_t(texto.size()) + 1);
    return 1;
}

void ImprimirDARF(const char* codigoReceita, const char* documento, const char* complemento, int64_t valor,
                  const char* dataVencimento, const char* dataApuracao, const char* cnpj,
                  const char* periodicidadeApuracao, const char* periodicidadeVencimento)
{
    ui::guard([&] {
        auto recusar = [](const char* qual, const char* texto) {
            ug::MostraAviso(QStringLiteral("DARF não emitido: a data de %1 \"%2\" não é uma data no formato aaaa-mm-dd.")
                                .arg(QString::fromUtf8(qual), QString::fromUtf8(texto)),
                            false);
        };
        const auto vencimento = dataExportada(dataVencimento);
        if (!vencimento)
            return recusar("vencimento", dataVencimento);
        const auto apuracao = dataExportada(dataApuracao);
        if (!apuracao)
            return recusar("apuração", dataApuracao);
        frame::ImprimirDARF(utf8(codigoReceita), utf8(documento), utf8(complemento), Currency::fromRaw(valor),
                            *vencimento, *apuracao, utf8(cnpj), utf8(periodicidadeApuracao),
                            utf8(periodicidadeVencimento));
    });
}

void LFAbrirRetencaoConta(const char* documento, const char* emitente, const char* sequencia, const char* local,
                          const char* tipo)
{
    ui::guard([&] {
        frame::CriarDataCtb();
        frame::LFAbrirRetencaoConta(utf8(documento), utf8(emitente), utf8(sequencia), utf8(local), utf8(tipo));
    });
}

int64_t LFRetornaValorRetidoImposto(const char* documento, const char* emitente, const char* sequencia,
                                    const char* local, const char* tipo)
{
    int64_t total = 0;
    ui::guard([&] {
        total = frame::LFRetornaValorRetidoImposto(utf8(documento), utf8(emitente), utf8(sequencia), utf8(local),
                                                   utf8(tipo))
                    .raw();
    });
    return total;
}

void LFGerarContaRetencaoCorrente(void)
{
    ui::guard([] {
        frame::CriarDataCtb();
        frame::LFGerarContaRetencaoCorrente();
    });
}

}  // extern "C"
