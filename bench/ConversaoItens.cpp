// The item-level conversion (mode "O") of one month as the conversion window
// runs it, whole process: start, attach, select March 2024, and per invoice the
// earlier-conversion check, the book document, items, lines, totals and return
// costs as one unit, then commit-retaining. Prints the time of the loop measured
// inside. With --sql, on a database already converted, prints instead what the
// floor runs: per document the same inserts with the values converted (keys
// written in), the totals' update and a commit.
//
//   bench_conversao_itens DATABASE [--sql]
#include "InicioBench.h"
#include "LivroSQL.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "uLFConv.h"
#include "uLFConvItens.h"
#include "uLFConvLivro.h"
#include "uLFConversor.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace ctb::fiscal_conversion;

namespace {

int imprimirSQL(ctb::db::Connection& c)
{
    const QStringList& colunas = TotaisDocumento();
    const QString atualizacao = AtualizacaoTotais();
    ctb::db::Statement docs(c, QStringLiteral("select FMNFCODIGO, %1 from ALFM20NF order by FMNFCODIGO")
                                   .arg(colunas.join(u',')));
    docs.execute();
    int n = 0;
    while (docs.fetch()) {
        const int documento = int(docs.value(0).asInt());
        for (TabelaLivro t : {TabelaLivro::Documento, TabelaLivro::Item, TabelaLivro::Linha})
            imprimirInsercoes(c, t, Escritor::Nota, documento);
        ctb::db::Params valores = {{QStringLiteral("FMNFCODIGO"), documento}};
        for (int i = 0; i < colunas.size(); ++i)
            valores.emplace_back(colunas[i], docs.value(i + 1));
        std::printf("%s;\ncommit;\n", qPrintable(InstrucaoComValores(atualizacao, valores)));
        ++n;
    }
    return n > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql]");
    ug::TdmGlobal& dm = inicio.dm();
    if (argc > 2 && QByteArray(argv[2]) == "--sql")
        return imprimirSQL(dm.Database1);

    QElapsedTimer clock;
    clock.start();
    ::CriarDataCtb();  // the group table the items are numbered in
    FiltroConversao f;
    f.DataInicial = QStringLiteral("01/03/24");
    f.DataFinal = QStringLiteral("31/03/24");
    ctb::db::Query quMovimento(dm.Database1, QStringLiteral("quMovimento"));
    const int total = PesquisarMovimentoNotas(quMovimento, f);
    const auto conversor = ConversorDaJanela();
    QStringList mensagens;
    for (quMovimento.first(); !quMovimento.eof(); quMovimento.next()) {
        PrepararDocumento(quMovimento);
        conversor->ConversaoItensPorOperacaoAliquotas(quMovimento, OpcoesConversao{}, mensagens, false);
        dm.IBTransaction1().commitRetaining();
    }
    const qint64 ns = clock.nsecsElapsed();
    const qint64 linhas = dm.Database1.scalar(QStringLiteral("select count(*) from ALFM2001")).asInt();
    std::printf("%d invoices, %lld lines, %.0f ms, %lld messages\n", total, linhas, ns / 1e6,
                static_cast<long long>(mensagens.size()));
    ::DestruirDataCtb();
    return mensagens.isEmpty() ? 0 : 1;
}
