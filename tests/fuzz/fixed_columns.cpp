// Entry files of other systems at fixed columns (the text import), read as
// written (Windows-1252, or UTF-8 with or without its mark): every line is read
// or refused by its position, never a crash or a hang. A line read names an
// account, a real date and amounts of whole cents; a refusal names its line.
#include "FuzzSupport.h"
#include "uLeitorTextoFixo.h"
#include "uLinhasTXT.h"

#include <QStringList>

using namespace ctb::monthly_routines;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick the date format and the decimals (10 and 11 are
    // refused); the rest is the file.
    LayoutTexto layout;
    const QStringList& formatos = FormatosData();
    layout.formatoData = data[0] % 9 < formatos.size() ? formatos[data[0] % 9] : QStringLiteral("outro");
    layout.casasDebito = data[1] % 12;
    layout.casasCredito = (data[1] / 12) % 12;
    layout.data = {1, 8};
    layout.conta = {9, 6};
    layout.debito = {15, 12};
    layout.credito = {27, 12};
    layout.historico = {39, 30};
    layout.centroCusto = {69, 2};
    layout.documento = {71, 8};
    layout.contraPartida = {79, 6};
    layout.lote = {85, 5};
    layout.historicoCodigo = {90, 2};
    const QStringList linhas = ug::LinhasDoArquivoTXT(ctb::fuzz::bytes(data + 2, size - 2));
    for (int i = 0; i < linhas.size(); ++i) {
        const LeituraLinha r = LerLinhaTexto(layout, linhas[i], i, QString());
        if (!r.falha.isEmpty()) {
            FUZZ_CHECK(r.falha.startsWith(QStringLiteral("Linha %1 do arquivo: ").arg(i)),
                       "a refusal that does not name its line: " + r.falha);
            continue;
        }
        if (r.semConta())
            continue;
        FUZZ_CHECK(layout.casasDebito <= 9 && layout.casasCredito <= 9, "decimals past 9 accepted");
        FUZZ_CHECK(r.linha.data.isValid(), "a line read without a date: " + linhas[i]);
        for (const ctb::Currency v : {r.linha.debito, r.linha.credito})
            FUZZ_CHECK(v.toScaled().units() % 100 == 0, "an amount finer than cents: " + linhas[i]);
        // Widths in characters of the file (an emoji one).
        FUZZ_CHECK(r.linha.historico.toUcs4().size() <= 30 && r.linha.documento.toUcs4().size() <= 8,
                   "a field wider than its layout: " + linhas[i]);
    }
    return 0;
}
