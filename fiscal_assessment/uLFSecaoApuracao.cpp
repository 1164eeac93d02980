#include "uLFSecaoApuracao.h"
#include "uLFLinhasApuracao.h"

#include "Query.h"
#include "uDados.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosTexto.h"

namespace ctb::fiscal_assessment {

using namespace fiscal_reports;

QString ChaveGrupo(const QString& grupo, const char* rubrica)
{
    return grupo + QStringLiteral(".000 ") + QString::fromUtf8(rubrica);
}

QString GrupoCFOP(const QString& cfop) { return QString(cfop).remove(u'*').mid(1, 1); }

QString RotuloCFOP(const QString& cfop, int descricao)
{
    if (descricao == 0)
        return cfop;
    return cfop + QStringLiteral(" - ")
           + ug::CarregaDado(QStringLiteral("descricao"), QStringLiteral("ALFC2101"),
                             QStringLiteral("WHERE codigo_operacao = :cfop"), {{QStringLiteral("cfop"), cfop}});
}

void Titulo(TfmLFRelatorios64& janela, const QString& texto)
{
    AdicionarCabecalho(janela, {esquerda(texto, 300)});
}

SomasSecao SomasVazias(size_t colunas)
{
    SomasSecao r;
    for (size_t g = 0; g < 3; ++g) {
        r.subtotais[g].assign(colunas, Currency());
        r.lidos[g].assign(colunas, Currency());
    }
    r.totais.assign(colunas, Currency());
    return r;
}

SomasSecao MontarSecao(TfmLFRelatorios64& janela, const DesenhoSecao& d, db::Query& consulta)
{
    const SecaoCFOP& s = d.secao;
    Titulo(janela, s.saida ? QStringLiteral("SAÍDAS") : QStringLiteral("ENTRADAS"));
    for (const QString& l : d.cabecalho)
        Adicionar(janela, l, Junto::ComSeguinte);
    Adicionar(janela, Regua(), Junto::ComSeguinte);

    std::vector<const ColunaSecao*> somadas;
    for (const ColunaSecao& c : d.colunas)
        if (c.rubrica)
            somadas.push_back(&c);
    std::array<QString, 3> grupos;
    for (size_t g = 0; g < grupos.size(); ++g)
        grupos[g] = QString::fromLatin1(s.grupos[g]);
    janela.TotalizarRegistros(true, QString(), Currency());
    for (const QString& g : grupos)
        for (const ColunaSecao* c : somadas)
            janela.CriarTotalRegistro(ChaveGrupo(g, c->rubrica));

    SomasSecao r = SomasVazias(somadas.size());
    consulta.first();
    db::Field& campoCFOP = consulta.fieldByName(QStringLiteral("CFOP"));
    std::vector<db::Field*> campos;
    for (const ColunaSecao& c : d.colunas)
        campos.push_back(&consulta.fieldByName(QString::fromLatin1(c.campo)));
    for (; !consulta.eof(); consulta.next()) {
        const QString codigo = campoCFOP.asString();
        const QString grupo = GrupoCFOP(codigo);
        for (size_t g = 0; g < grupos.size(); ++g) {
            if (grupo != grupos[g])
                continue;
            size_t k = 0;
            for (size_t i = 0; i < d.colunas.size(); ++i)
                if (d.colunas[i].rubrica) {
                    const Currency v = campos[i]->asCurrency();
                    janela.TotalizarRegistros(false, ChaveGrupo(grupos[g], d.colunas[i].rubrica), v);
                    r.lidos[g][k++] += v;
                }
        }
        // A description longer than its column goes on below it, whole.
        QString valores;
        for (size_t i = 0; i < d.colunas.size(); ++i)
            valores += TextoValor(campos[i]->asCurrency(), Formato, d.colunas[i].largura);
        AdicionarCampos(janela, {Fixo(QString(d.recuo, u' ')), {RotuloCFOP(codigo, d.descricao), d.cfop, true}, Fixo(valores)});
    }

    Titulo(janela, s.saida ? QStringLiteral("SUBTOTAIS SAÍDAS") : QStringLiteral("SUBTOTAIS ENTRADAS"));
    const auto linhaSoma = [&](const QString& texto, const std::vector<Currency>& v) {
        QString linha = esquerda(texto, d.rotulo);
        for (size_t k = 0; k < somadas.size(); ++k)
            linha += TextoValor(v[k], Formato, somadas[k]->subtotal);
        Adicionar(janela, linha);
    };
    for (size_t g = 0; g < grupos.size(); ++g) {
        for (size_t k = 0; k < somadas.size(); ++k) {
            r.subtotais[g][k] = janela.RetornaTotalRegistro(ChaveGrupo(grupos[g], somadas[k]->rubrica));
            r.totais[k] += r.subtotais[g][k];
        }
        linhaSoma(QString::fromUtf8(s.rotulos[g]), r.subtotais[g]);
    }
    Adicionar(janela, Regua(), Junto::ComSeguinte);
    linhaSoma(QStringLiteral("TOTAIS"), r.totais);
    Adicionar(janela, Regua());
    return r;
}

}  // namespace ctb::fiscal_assessment
