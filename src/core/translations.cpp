// The interface texts of the twelve languages. Each block is one row as a translator reviews
// it: entry 0 the language's own name, 1 to 8 the verdicts from the lowest score band to the
// highest, 9 and 10 the name-field placeholders, 11 the prompt on the idle heart.
//
// Notes for translators:
// - The verdicts are jokey fortune-cookie lines, so they keep a playful tone rather than a
//   literal one. Verdicts 5 to 7 speak to the couple, the others to the user.
// - The prompt is drawn on the heart in lines no wider than 100 layout units, so it stays a
//   few short words. Only the English prompt is turned to capitals (by the table filler); all
//   others stand in natural case.
// - French, Spanish and Hindi use one neutral word for both name fields; every other language
//   tells his name from her name.
// - French puts a no-break space (written \u00A0) before "!" and "?" so that the mark never
//   wraps onto a line of its own.
#include "core/translations.hpp"

namespace heartfill::core {

const TranslationRow translation_rows[language_count] = {
    // English. The prompt is stored in mixed case and turned to capitals when the table is
    // filled.
    {"English",
     {
         "English",
         "Forgive yourself and move on the hunt!",
         "None of this, you better go for shopping.",
         "Be ready for breaking and entering.",
         "Is it friendship or is it love?",
         "You are well on your way to a common goal.",
         "Crazy passion will add you wings.",
         "The common future is in pink colors.",
         "Love that survives all",
         "His name",
         "Her name",
         "Type both names",
     },
     0,
     6},

    // Chinese, simplified script.
    {"Chinese (simplified)",
     {
         "简体中文",
         "原谅自己，继续去狩猎吧！",    // Forgive yourself and go on hunting!
         "没戏了，你还是去购物吧。",    // No chance, you'd better go shopping.
         "准备好破门而入吧！",          // Get ready to break the door in!
         "是友情还是爱情？",            // Is it friendship or love?
         "你们正稳步迈向共同的目标。",  // You are steadily heading to a common goal.
         "疯狂的激情将为你插上翅膀。",  // Crazy passion will give you wings.
         "你们的未来一片粉红。",        // Your future is all pink.
         "经得起一切考验的爱",          // A love that withstands every trial
         "他的名字",                    // His name
         "她的名字",                    // Her name
         "输入两人的名字",              // Enter both people's names
     },
     2,
     8},

    // Chinese, traditional script.
    {"Chinese (traditional)",
     {
         "中國傳統的",
         "原諒自己，繼續去狩獵吧！",    // Forgive yourself and go on hunting!
         "沒戲了，你還是去購物吧。",    // No chance, you'd better go shopping.
         "準備好破門而入吧！",          // Get ready to break the door in!
         "是友情還是愛情？",            // Is it friendship or love?
         "你們正穩步邁向共同的目標。",  // You are steadily heading to a common goal.
         "瘋狂的激情將為你插上翅膀。",  // Crazy passion will give you wings.
         "你們的未來一片粉紅。",        // Your future is all pink.
         "經得起一切考驗的愛",          // A love that withstands every trial
         "他的名字",                    // His name
         "她的名字",                    // Her name
         "輸入兩人的名字",              // Enter both people's names
     },
     3,
     9},

    // French.
    {"French",
     {
         "français",
         "Pardonne-toi et repars à la chasse\u00A0!",    // Forgive yourself, back to the hunt!
         "Laisse tomber, va plutôt faire du shopping.",  // Forget it, go shopping instead.
         "Prépare-toi à entrer par effraction.",         // Get ready to break in.
         "Est-ce de l'amitié ou de l'amour\u00A0?",      // Is it friendship or love?
         "Vous êtes en bonne voie pour atteindre un but commun.",  // You are well on the way to a
                                                                   // goal.
         "Une folle passion vous donnera des ailes.",  // A wild passion will give you wings.
         "Votre avenir commun s'annonce en rose.",     // Your future together looks rosy.
         "Un amour qui survit à tout",                 // A love that survives everything
         "Prénom",                                     // First name (both fields)
         "Prénom",                                     // First name (both fields)
         "Entrez les deux prénoms",                    // Enter both first names
     },
     0,
     6},

    // German.
    {"German",
     {
         "Deutsche",
         "Vergib dir selbst und geh wieder auf die Jagd!",          // Forgive yourself, hunt again!
         "Daraus wird nichts, geh lieber shoppen.",                 // Nothing doing, go shopping.
         "Mach dich bereit für einen Einbruch.",                    // Get ready for a break-in.
         "Ist es Freundschaft oder ist es Liebe?",                  // Friendship or love?
         "Ihr seid auf dem besten Weg zu einem gemeinsamen Ziel.",  // Well on the way.
         "Wilde Leidenschaft verleiht euch Flügel.",                // Wild passion gives you wings.
         "Eure gemeinsame Zukunft sieht rosarot aus.",              // Your future looks rosy.
         "Eine Liebe, die alles übersteht",                         // A love that survives all
         "Sein Name",                                               // His name
         "Ihr Name",                                                // Her name
         "Beide Namen eingeben",                                    // Enter both names
     },
     0,
     6},

    // Japanese.
    {"Japanese",
     {
         "日本語",
         "自分を許して、また狩りに出かけよう！",            // Forgive yourself, go hunting again!
         "脈なし。買い物にでも行ったほうがいいよ。",        // No hope. Better go shopping.
         "強行突破の準備をしておこう。",                    // Get ready to force your way in.
         "これは友情？それとも恋？",                        // Is this friendship? Or love?
         "二人は同じゴールに向かって順調に進んでいます。",  // Well on the way to one goal.
         "狂おしいほどの情熱が翼をくれる。",                // Maddening passion gives you wings.
         "二人の未来はバラ色。",                            // Your future is rosy.
         "すべてを乗り越える愛",                            // A love that overcomes everything
         "彼の名前",                                        // His name
         "彼女の名前",                                      // Her name
         "二人の名前を入力",                                // Enter the two names
     },
     1,
     7},

    // Korean.
    {"Korean",
     {
         "한국어",
         "자신을 용서하고 다시 사냥에 나서세요!",   // Forgive yourself, go hunting again!
         "이건 아니에요. 차라리 쇼핑이나 가세요.",  // Not this. Go shopping instead.
         "과감하게 쳐들어갈 준비를 하세요!",        // Get ready to boldly storm in!
         "우정일까요, 사랑일까요?",                 // Friendship or love?
         "두 사람은 공동의 목표를 향해 순조롭게 나아가고 있어요.",  // Well on the way.
         "미친 듯한 열정이 날개를 달아 줄 거예요.",  // Crazy passion will give you wings.
         "두 사람의 미래는 장밋빛이에요.",           // Your future is rosy.
         "모든 것을 이겨내는 사랑",                  // A love that overcomes everything
         "그의 이름",                                // His name
         "그녀의 이름",                              // Her name
         "두 이름 입력",                             // Enter both names (a terse UI form: each
                                                     // word fits the 100-unit prompt column)
     },
     4,
     10},

    // Polish.
    {"Polish",
     {
         "Polski",
         "Wybacz sobie i ruszaj dalej na łowy!",           // Forgive yourself, on to the hunt!
         "Nic z tego, lepiej idź na zakupy.",              // Nothing doing, go shopping.
         "Przygotuj się na włamanie.",                     // Get ready for a break-in.
         "Czy to przyjaźń, czy miłość?",                   // Friendship or love?
         "Jesteście na dobrej drodze do wspólnego celu.",  // Well on the way to a common goal.
         "Szalona namiętność doda wam skrzydeł.",          // Crazy passion gives you wings.
         "Wasza wspólna przyszłość rysuje się w różowych barwach.",  // Your future in rosy colours.
         "Miłość, która przetrwa wszystko",  // A love that survives everything
         "Jego imię",                        // His name
         "Jej imię",                         // Her name
         "Wpisz oba imiona",                 // Type both names
     },
     0,
     6},

    // Portuguese.
    {"Portuguese",
     {
         "Português",
         "Perdoe-se e volte à caça!",                  // Forgive yourself, back to the hunt!
         "Nada feito, é melhor ir às compras.",        // No luck, better go shopping.
         "Prepare-se para uma invasão de domicílio.",  // Get ready for a break-in.
         "É amizade ou é amor?",                       // Friendship or love?
         "Vocês estão no caminho certo para um objetivo comum.",  // Right on track.
         "Uma paixão louca vai dar asas a vocês.",                // Crazy passion gives you wings.
         "Um futuro a dois em tons de rosa.",                     // A future together in pink.
         "Um amor que sobrevive a tudo",                          // A love that survives everything
         "Nome dele",                                             // His name
         "Nome dela",                                             // Her name
         "Digite os dois nomes",                                  // Type both names
     },
     0,
     6},

    // Russian.
    {"Russian",
     {
         "русский",
         "Прости себя и снова отправляйся на охоту!",    // Forgive yourself, go hunting again!
         "Ничего не выйдет, лучше сходи по магазинам.",  // Won't work, go shopping instead.
         "Готовься к взлому с проникновением.",          // Get ready for breaking and entering.
         "Это дружба или любовь?",                       // Friendship or love?
         "Вы на верном пути к общей цели.",              // Right on track to a common goal.
         "Безумная страсть придаст вам крылья.",         // Crazy passion gives you wings.
         "Ваше общее будущее в розовых тонах.",          // Your future in rosy tones.
         "Любовь, которая переживёт всё",                // A love that outlives everything
         "Его имя",                                      // His name
         "Её имя",                                       // Her name
         "Введите оба имени",                            // Enter both names
     },
     0,
     6},

    // Spanish.
    {"Spanish",
     {
         "Español",
         "¡Perdónate y vuelve a la caza!",             // Forgive yourself, back to the hunt!
         "Nada que hacer, mejor vete de compras.",     // Nothing doing, go shopping.
         "Prepárate para un allanamiento de morada.",  // Get ready for breaking and entering.
         "¿Es amistad o es amor?",                     // Friendship or love?
         "Van por buen camino hacia una meta común.",  // Well on the way to a common goal.
         "Una pasión loca les dará alas.",             // Crazy passion will give you wings.
         "Un futuro en común de color de rosa.",       // A rosy future together.
         "Un amor que sobrevive a todo",               // A love that survives everything
         "Nombre",                                     // Name (both fields)
         "Nombre",                                     // Name (both fields)
         "Escribe ambos nombres",                      // Type both names
     },
     0,
     6},

    // Hindi.
    {"Hindi",
     {
         "हिन्दी",
         "ख़ुद को माफ़ करो और फिर से शिकार पर निकल पड़ो!",      // Forgive yourself, off hunting!
         "यहाँ कुछ नहीं होने वाला, बेहतर है शॉपिंग करने चले जाओ।",  // Nothing here, go shopping.
         "दिल में सेंध लगाने के लिए तैयार हो जाओ!",               // Get ready to break into a heart!
         "यह दोस्ती है या प्यार?",                            // Friendship or love?
         "तुम दोनों एक साझा मंज़िल की ओर सही राह पर हो।",      // Right on track to a shared goal.
         "दीवानगी भरा जुनून तुम्हें पंख लगा देगा।",                // Crazy passion will give you wings.
         "तुम दोनों का भविष्य गुलाबी रंगों से सजा है।",            // Your future is decked in pink.
         "ऐसा प्यार जो हर हाल में टिका रहे",                   // A love that lasts through anything
         "नाम",                                            // Name (both fields)
         "नाम",                                            // Name (both fields)
         "दोनों नाम लिखें",                                   // Write both names
     },
     5,
     11},
};

}  // namespace heartfill::core
