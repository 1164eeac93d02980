// The ICMS/IPI registers of entries and exits.
#include "uLFRelatorios64Livros.h"

#include "Query.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFRelatorios64.h"
#include "uLFRelatorios64Resumos.h"
#include "uLFRelatoriosLivros.h"
#include "uLFRelatoriosRotinas.h"
#include "uLog.h"
#include "uValores.h"

#include <optional>

namespace ctb::fiscal_reports {

using namespace livro;

namespace {

const QString MarcaEntrada = QStringLiteral("[TfmLFRelatorios64.MontarRelLivroEntrada]");

// Options of the two registers, by position in cklsOpcoesRel.
enum Opcao {
    ResumoUF = 0,
    ResumoUFCFOP = 3,
    NomeEmitente = 4,
    BaseQuatroCasas = 5,
    MostrarST = 6,
    Partilha = 7,
};

// The detail's columns of the ICMS/IPI registers, found once before the first row.
struct Detalhe : ColunasLivro {
    Detalhe(db::Query& q, bool entradas)
        : ColunasLivro(q), dataMov(entradas ? &q.fieldByName("DATA_MOV_ENT") : nullptr),
          base(q.fieldByName("BASE_CALCULO")), aliquota(q.fieldByName("ALIQ_ICMS")), icms(q.fieldByName("VL_ICMS")),
          isento(q.fieldByName("VL_ISENTO")), outras(q.fieldByName("VL_OUTRAS")),
          baseIpi(q.fieldByName("BASE_CALCULO_IPI")), aliquotaIpi(q.fieldByName("ALIQ_IPI")),
          ipi(q.fieldByName("VALOR_IPI")), isentoIpi(q.fieldByName("ISENTO_IPI")),
          outrasIpi(q.fieldByName("OUTRAS_IPI")), icmsRem(q.fieldByName("VL_ICMSREM")),
          baseSt(q.fieldByName("BASE_ICMSST")), icmsSt(q.fieldByName("VL_ICMSST"))
    {
    }

    db::Field* dataMov;
    db::Field &base, &aliquota, &icms, &isento, &outras;
    db::Field &baseIpi, &aliquotaIpi, &ipi, &isentoIpi, &outrasIpi;
    db::Field &icmsRem, &baseSt, &icmsSt;
};

// Where the two interstate-share lines put their pieces.
struct LargurasPartilha {
    int antes, rotulo, entre, base, meio, valor;
};

void partilha(TfmLFRelatorios64& j, const Detalhe& d, const LargurasPartilha& w)
{
    const Currency rem = d.icmsRem.asCurrency();
    const std::pair<const char*, Currency> linhas[] = {{"  ICMS Remetente:", rem},
                                                      {"  ICMS Total:", d.icms.asCurrency() + rem}};
    for (const auto& [texto, valor] : linhas)
        Adicionar(j, Brancos(w.antes) + Direita(QString::fromLatin1(texto), w.rotulo) + Brancos(w.entre)
                         + Valor(d.base.asCurrency(), w.base) + Brancos(w.meio) + Valor(valor, w.valor));
}

// The ICMS-ST line: a caption after `antes` blanks, then the base, a zero rate,
// the value and two zeros, in the given widths.
void linhaST(TfmLFRelatorios64& j, const Detalhe& d, int antes, int entre, const int (&w)[5])
{
    Adicionar(j, Brancos(antes) + Direita(QStringLiteral("  ICMS ST:"), 10) + Brancos(entre)
                     + Valor(d.baseSt.asCurrency(), w[0]) + Valor(Currency(), w[1]) + Valor(d.icmsSt.asCurrency(), w[2])
                     + Valor(Currency(), w[3]) + Valor(Currency(), w[4]));
}

// Each detail row: the label line of a cancelled or denied one; for a normal
// one its value lines and totals (`normal`, given the name with option 4), then
// its ICMS-ST line with option 6. True when a row printed the interstate share.
template <class Normal>
bool percorrer(TfmLFRelatorios64& j, const ContextoRelatorio& c, db::Query& q, bool entradas, Nomes& nomes,
               Normal normal)
{
    bool comPartilha = false;
    const Detalhe d(q, entradas);
    const LargurasIdentidade identidade{7, 5, entradas ? 10 : 6, 3};
    Percorrer(j, q, d, identidade, !entradas, [&] {
        comPartilha = comPartilha || c.opcao(Partilha);
        normal(d, c.opcao(NomeEmitente) ? nomes.nome(d.emitente.asString()) : QString());
        if (c.opcao(MostrarST) && entradas)
            linhaST(j, d, 87, 9, {14, 8, 12, 11, 15});
        else if (c.opcao(MostrarST))
            linhaST(j, d, 66, 0, {15, 11, 17, 11, 15});
    });
    return comPartilha;
}

void totaisEntrada(TfmLFRelatorios64& j, const Detalhe& d, bool comRemetente)
{
    j.TotalizarRegistros(false, QStringLiteral("Geral"), d.contabil.asCurrency());
    const Currency icms = d.icms.asCurrency();
    if (ug::Trunc2Casas(icms) > Currency()) {
        const Currency creditado = comRemetente ? icms + d.icmsRem.asCurrency() : icms;
        j.TotalizarRegistros(false, QStringLiteral("Total ICMS: 1"), creditado);
        j.TotalizarRegistros(false, QStringLiteral("Total Creditado: 1"), creditado);
    }
    const std::pair<const char*, db::Field*> outros[] = {{"Total ICMS: 2", &d.isento},   {"Total ICMS: 3", &d.outras},
                                                        {"Total IPI: 1", &d.ipi},       {"Total IPI: 2", &d.isentoIpi},
                                                        {"Total IPI: 3", &d.outrasIpi}};
    for (const auto& [chave, campo] : outros)
        SomarPositivo(j, QString::fromLatin1(chave), campo->asCurrency());
}

void linhasEntrada(TfmLFRelatorios64& j, const ContextoRelatorio& c, const Detalhe& d, const QString& nome)
{
    // A long number widens its field and moves the rest of the ICMS line.
    const int larguraNumero = d.numero.asString().trimmed().size() > 10 ? 20 : 10;
    Adicionar(j, Texto(Data(d.dataMov->asDate()), 12) + Texto(d.especie.asString(), 4) + Texto(d.serie.asString(), 4)
                     + Texto(d.numero.asString(), larguraNumero) + Brancos(2) + Texto(Data(d.dataDoc.asDate()), 14)
                     + Texto(d.emitente.asString(), 9) + Texto(d.estado.asString(), 4)
                     + Valor(d.contabil.asCurrency(), 10) + Direita(u'0' + d.cfop.asString().mid(1, 4), 7)
                     + Direita(TfmLFRelatorios64::RetornaCodApuracao(d.icms.asCurrency(), d.isento.asCurrency(),
                                                                     d.outras.asCurrency(), d.codSit.asString()),
                               12)
                     + Direita(QStringLiteral("ICMS:"), 9) + Brancos(9)
                     + Valor(d.base.asCurrency(), 14, c.opcao(BaseQuatroCasas) ? QuatroCasas : TresCasas)
                     + Valor(d.aliquota.asCurrency(), 8) + Valor(d.icms.asCurrency(), 12) + Brancos(2)
                     + Observacao(d.observacao.asString(), 1, 40));
    if (c.opcao(Partilha))
        partilha(j, d, {77, 20, 9, 14, 8, 12});
    Adicionar(j, Nome(nome, 60) + Brancos(27) + Direita(QStringLiteral(" IPI:"), 10)
                     + Direita(TfmLFRelatorios64::RetornaCodApuracao(d.ipi.asCurrency(), d.isentoIpi.asCurrency(),
                                                                     d.outrasIpi.asCurrency(), d.codSit.asString()),
                               9)
                     + Valor(d.baseIpi.asCurrency(), 14) + Valor(d.aliquotaIpi.asCurrency(), 8)
                     + Valor(d.ipi.asCurrency(), 12) + Brancos(2) + Observacao(d.observacao.asString(), 41, 40));
}

// Running totals of the exits, kept here: each sum truncated to cents but the
// ICMS base and exempt ones.
struct TotaisSaida {
    Currency base, icms, isento, outras, baseIpi, ipi, isentoIpi, outrasIpi, baseSt, st;

    void somar(const Detalhe& d, bool comRemetente)
    {
        const auto truncado = [](Currency& total, Currency v) { total = ug::Trunc2Casas(total + v); };
        base += d.base.asCurrency();
        truncado(icms, comRemetente ? d.icms.asCurrency() + d.icmsRem.asCurrency() : d.icms.asCurrency());
        isento += d.isento.asCurrency();
        truncado(outras, d.outras.asCurrency());
        truncado(baseIpi, d.baseIpi.asCurrency());
        truncado(ipi, d.ipi.asCurrency());
        truncado(isentoIpi, d.isentoIpi.asCurrency());
        truncado(outrasIpi, d.outrasIpi.asCurrency());
        truncado(baseSt, d.baseSt.asCurrency());
        truncado(st, d.icmsSt.asCurrency());
    }
};

void linhasSaida(TfmLFRelatorios64& j, const ContextoRelatorio& c, const Detalhe& d, const QString& nome)
{
    AdicionarTextoLivre(j,
                        Texto(d.especie.asString().trimmed(), 7) + u' ' + Texto(d.serie.asString().trimmed(), 5)
                            + u' ' + Texto(d.numero.asString().trimmed(), 20) + u' '
                            + Texto(Dia(d.dataDoc.asDate()), 3) + u' ' + Texto(d.estado.asString().trimmed(), 2)
                            + Valor(d.contabil.asCurrency(), 17)
                            + Direita(d.cfop.asString().trimmed() + QStringLiteral(" ICMS:"), 18)
                            + Valor(d.base.asCurrency(), 15, c.opcao(BaseQuatroCasas) ? QuatroCasas : DuasCasas)
                            + Valor(d.aliquota.asCurrency(), 11) + Valor(d.icms.asCurrency(), 17)
                            + Valor(d.isento.asCurrency(), 11) + Valor(d.outras.asCurrency(), 15) + Brancos(5),
                        d.observacao.asString());
    if (c.opcao(Partilha))
        partilha(j, d, {56, 20, 0, 15, 11, 17});
    Adicionar(j, Nome(nome, 50) + Brancos(16) + Direita(QStringLiteral("  IPI:"), 10)
                     + Valor(d.baseIpi.asCurrency(), 15) + Valor(d.aliquotaIpi.asCurrency(), 11)
                     + Valor(d.ipi.asCurrency(), 17) + Valor(d.isentoIpi.asCurrency(), 11)
                     + Valor(d.outrasIpi.asCurrency(), 15) + Brancos(5));
}

// A totals line of the exits: the label in 46, 30 blanks, then the amounts
// under the ICMS line's columns; an empty amount is blanks.
QString totalSaida(const char* rotulo, const std::optional<Currency> (&v)[4], const QString& formatoBase)
{
    const int larguras[] = {15, 17, 11, 15};
    QString out = Texto(QString::fromLatin1(rotulo), 46) + Brancos(30);
    for (int i = 0; i < 4; ++i) {
        if (i == 1)
            out += Brancos(11);
        out += v[i] ? Valor(*v[i], larguras[i], i == 0 ? formatoBase : DuasCasas) : Brancos(larguras[i]);
    }
    return out;
}

}  // namespace

void MontarRelLivroEntrada(TfmLFRelatorios64& j, const ArgumentosLF& a)
{
    ug::Log(MarcaEntrada, QStringLiteral("***INICIO"));
    Montar(j, a, QStringLiteral("Entrada"), MarcaEntrada, [&](db::Query& q) {
        const ContextoRelatorio& c = a.contexto;
        CriarTotais(j, {"Geral", "Total ICMS: 1", "Total Creditado: 1", "Total ICMS: 2", "Total ICMS: 3",
                        "Total IPI: 1", "Total IPI: 2", "Total IPI: 3"});
        Nomes fornecedores = NomesDosParceiros(true);
        const bool comPartilha = percorrer(j, c, q, true, fornecedores, [&](const Detalhe& d, const QString& nome) {
            linhasEntrada(j, c, d, nome);
            totaisEntrada(j, d, c.opcao(Partilha));
        });
        Adicionar(j, Regua(), Junto::ComSeguinte);
        Adicionar(j, LinhaTotal(j, QStringLiteral("Geral")));
        Adicionar(j, Texto(LinhaTotal(j, QStringLiteral("Total ICMS: 1"), 0) + " Creditado: "
                               + Valor(j.RetornaTotalRegistro(QStringLiteral("Total Creditado: 1"))),
                           98));
        for (const char* chave : {"Total ICMS: 2", "Total ICMS: 3", "Total IPI: 1", "Total IPI: 2", "Total IPI: 3"})
            Adicionar(j, LinhaTotal(j, QString::fromLatin1(chave)));
        q.close();

        if (c.opcao(ResumoUFCFOP)) {
            MontarRelLivroResumoUF_CFOP(j, a);
            return;
        }
        // The CFOP summary of entries reads the items by operation nature.
        const std::unique_ptr<db::Query> natureza =
            CarregaMvtoFiscal_CFOP_porItem(c, FiltroDe(c), FlagsLF{.bEntrada = true});
        ArgumentosLF b = a;
        b.consultas.resize(std::max<size_t>(b.consultas.size(), 4));
        b.consultas[1] = natureza.get();
        MontarRelLivroEntradaResumoCFOP(j, b, comPartilha);
        if (c.opcao(ResumoUF))
            MontarRelLivroEntradaResumoUF(j, b);
    });
    ug::Log(MarcaEntrada, QStringLiteral("***FIM"));
}

void MontarRelLivroSaida(TfmLFRelatorios64& j, const ArgumentosLF& a)
{
    Montar(j, a, QStringLiteral("Saída"), QString(), [&](db::Query& q) {
        const ContextoRelatorio& c = a.contexto;
        TotaisSaida t;
        Nomes clientes = NomesDosParceiros(false);
        const bool comPartilha = percorrer(j, c, q, false, clientes, [&](const Detalhe& d, const QString& nome) {
            linhasSaida(j, c, d, nome);
            t.somar(d, c.opcao(Partilha));
        });
        const QString formatoBase = c.opcao(BaseQuatroCasas) ? QuatroCasas : DuasCasas;
        Adicionar(j, Regua(), Junto::ComSeguinte);
        Adicionar(j, totalSaida("Total ICMS R$", {t.base, t.icms, t.isento, t.outras}, formatoBase));
        Adicionar(j, totalSaida("Total  IPI R$", {t.baseIpi, t.ipi, t.isentoIpi, t.outrasIpi}, DuasCasas));
        if (c.opcao(MostrarST))
            Adicionar(j, totalSaida("Total ICMS ST R$", {t.baseSt, t.st, std::nullopt, std::nullopt}, DuasCasas));
        q.close();

        if (c.opcao(ResumoUFCFOP)) {
            MontarRelLivroResumoUF_CFOP(j, a);
            return;
        }
        MontarRelLivroSaidaResumoCFOP(j, a, comPartilha);
        if (c.opcao(ResumoUF))
            MontarRelLivroSaidaResumoUF(j, a);
    });
}

void RegistrarLivrosIcmsIpi()
{
    RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroEntrada, MontarRelLivroEntrada);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroSaida, MontarRelLivroSaida);
}

}  // namespace ctb::fiscal_reports
