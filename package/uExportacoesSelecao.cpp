// The module's exported selection dialogs: texts cross as UTF-8, results come
// back through the caller's pointers and buffers.
#include "TavoCtb70.h"

#include "Currency.h"
#include "Guard.h"
#include "uCtbLancamentoCorrelacionados.h"
#include "uLFGuiaEPP.h"
#include "uPesqCtbConta.h"
#include "uPesqCtbLanc.h"
#include "uPesqGeralCtb.h"
#include "uPesqLFMov.h"

#include <QDate>
#include <algorithm>
#include <cstring>

using namespace ctb;

namespace {

QString texto(const char* t) { return t ? QString::fromUtf8(t) : QString(); }

// A text into a caller's buffer as UTF-8, cut on a character boundary to size - 1
// bytes and ended by NUL.
void copiarParaBuffer(const QString& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    int n = std::min<int>(utf8.size(), size - 1);
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), size_t(n));
    buffer[n] = '\0';
}

}  // namespace

extern "C" {

int SelecionaCtbConta(int* codigoConta, char* descricao, int descricaoSize)
{
    int result = 0;
    ui::guard([&] {
        int codigo = codigoConta ? *codigoConta : 0;
        QString descricaoEscolhida = texto(descricao);
        if (ledger::SelecionaCtbConta(codigo, descricaoEscolhida)) {
            if (codigoConta)
                *codigoConta = codigo;
            copiarParaBuffer(descricaoEscolhida, descricao, descricaoSize);
            result = 1;
        }
    });
    return result;
}

int SelecionaCtbLancamento(int* sequencia)
{
    int result = 0;
    ui::guard([&] {
        int s = sequencia ? *sequencia : 0;
        if (ledger::SelecionaCtbLancamento(s)) {
            if (sequencia)
                *sequencia = s;
            result = 1;
        }
    });
    return result;
}

int SelecionaLFGuiaEPP(int* codigo)
{
    int result = 0;
    ui::guard([&] {
        int c = codigo ? *codigo : 0;
        if (fiscal_books::SelecionaLFGuiaEPP(c)) {
            if (codigo)
                *codigo = c;
            result = 1;
        }
    });
    return result;
}

int SelecionaCtbLancamentoDocumento(int64_t montante, int64_t valorDocumento, const char* documento,
                                    const char* participante, const char* operacao, const char* tipoMovimento,
                                    const char* data, int grupo)
{
    int result = 0;
    ui::guard([&] {
        // No date, or none readable: new legs start without one.
        const QDate dia = QDate::fromString(texto(data), QStringLiteral("yyyy-MM-dd"));
        result = ledger::SelecionaCtbLancamentoDocumento(Currency::fromRaw(montante), Currency::fromRaw(valorDocumento),
                                                         texto(documento), texto(participante), texto(operacao),
                                                         texto(tipoMovimento), dia, grupo);
    });
    return result;
}

int SelecionaPesquisaGeralCtb(int tipo, char* codigo, int codigoSize, char* descricao, int descricaoSize, char* extra,
                              int extraSize, const char* campoCodigo, const char* campoDescricao,
                              const char* campoExtra)
{
    int result = 0;
    ui::guard([&] {
        QString c, d, e;
        if (!frame::SelecionaPesquisaGeralCtb(tipo, c, d, e, texto(campoCodigo), texto(campoDescricao),
                                              texto(campoExtra)))
            return;
        copiarParaBuffer(c, codigo, codigoSize);
        copiarParaBuffer(d, descricao, descricaoSize);
        copiarParaBuffer(e, extra, extraSize);
        result = 1;
    });
    return result;
}

int SelecionaLFMovimento(int* codigo, char* tipo, int tipoSize)
{
    int result = 0;
    ui::guard([&] {
        int c = 0;
        QString t;
        if (fiscal_books::SelecionaLFMovimento(c, t)) {
            if (codigo)
                *codigo = c;
            copiarParaBuffer(t, tipo, tipoSize);
            result = 1;
        }
    });
    return result;
}

}  // extern "C"
