#!/usr/bin/env bash
# Authoring tool, not part of the build: writes the twelve promotion pictures of assets/promo/
# as SVG (assets/promo/src/) and rasters them to the slots' PNGs with rsvg-convert (Debian's
# librsvg2-bin). The PNGs are committed; run this only to change the pictures.
set -euo pipefail
cd "$(dirname "$0")/../../assets/promo"
command -v rsvg-convert >/dev/null || { echo "needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }

# picture SLOT WIDTH HEIGHT BACKDROP CARD INK TITLE TAGLINE MOTIF
# The motif is drawn in a 200 x 200 box, scaled to fit the picture's upper part.
picture() {
  local slot=$1 w=$2 h=$3 bg=$4 card=$5 ink=$6 title=$7 tag=$8 motif=$9
  local m=$(( (w < h ? w : h) ))
  local s
  s=$(awk -v m="$m" 'BEGIN { printf "%.3f", m * 0.55 / 200 }')
  local mx my ty gy fs gs r
  mx=$(awk -v w="$w" -v s="$s" 'BEGIN { printf "%.1f", w / 2 - 100 * s }')
  my=$(awk -v h="$h" -v s="$s" 'BEGIN { printf "%.1f", h * 0.42 - 100 * s }')
  ty=$(awk -v h="$h" -v m="$m" 'BEGIN { printf "%.1f", h * 0.42 + m * 0.38 }')
  gy=$(awk -v t="$ty" -v m="$m" 'BEGIN { printf "%.1f", t + m * 0.11 }')
  fs=$(awk -v m="$m" 'BEGIN { printf "%.1f", m * 0.11 }')
  gs=$(awk -v m="$m" 'BEGIN { printf "%.1f", m * 0.055 }')
  r=$(awk -v m="$m" 'BEGIN { printf "%.1f", m * 0.08 }')
  local inset=$(( m / 25 ))
  cat > "src/slot$slot.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="$w" height="$h" viewBox="0 0 $w $h">
  <rect width="$w" height="$h" fill="$bg"/>
  <rect x="$inset" y="$inset" width="$((w - 2 * inset))" height="$((h - 2 * inset))" rx="$r" fill="$card"/>
  <g transform="translate($mx $my) scale($s)">$motif</g>
  <text x="$((w / 2))" y="$ty" font-family="Noto Sans" font-weight="bold" font-size="$fs" fill="$ink" text-anchor="middle">$title</text>
  <text x="$((w / 2))" y="$gy" font-family="Noto Sans" font-size="$gs" fill="$ink" fill-opacity="0.7" text-anchor="middle">$tag</text>
</svg>
SVG
  rsvg-convert "src/slot$slot.svg" -o "_house_aZOP$slot.png"
}

picture 0 600 900 "#FFE9A8" "#FFF6D6" "#7A5200" "Star Sorter" "Match the stars, light the sky" \
  '<polygon points="100,10 127,72 195,78 143,122 159,190 100,154 41,190 57,122 5,78 73,72" fill="#FFC531"/><circle cx="100" cy="105" r="14" fill="#FFF6D6"/>'
picture 1 900 600 "#BFE6FF" "#E6F5FF" "#1E5A80" "Cloud Garden" "Grow flowers above the clouds" \
  '<circle cx="70" cy="120" r="45" fill="#FFFFFF"/><circle cx="120" cy="100" r="55" fill="#FFFFFF"/><circle cx="160" cy="130" r="35" fill="#FFFFFF"/><rect x="95" y="30" width="10" height="60" fill="#5DBB63"/><circle cx="100" cy="30" r="22" fill="#FF8FB1"/><circle cx="100" cy="30" r="9" fill="#FFD45E"/>'
picture 2 700 700 "#FFD9C2" "#FFF0E6" "#8A3B12" "Puppy Puzzle" "Slide the pieces, find the pup" \
  '<ellipse cx="45" cy="80" rx="28" ry="50" fill="#B5651D"/><ellipse cx="155" cy="80" rx="28" ry="50" fill="#B5651D"/><circle cx="100" cy="105" r="70" fill="#E8A66A"/><circle cx="75" cy="95" r="10" fill="#3A2A20"/><circle cx="125" cy="95" r="10" fill="#3A2A20"/><ellipse cx="100" cy="130" rx="16" ry="11" fill="#3A2A20"/>'
picture 3 400 800 "#2E2A5C" "#3E3A78" "#F3EEFF" "Moon Diary" "A gentle diary for every night" \
  '<circle cx="100" cy="100" r="80" fill="#FFE58A"/><circle cx="135" cy="80" r="70" fill="#3E3A78"/><circle cx="40" cy="30" r="6" fill="#FFFFFF"/><circle cx="170" cy="170" r="5" fill="#FFFFFF"/>'
picture 4 800 1000 "#D7F2D0" "#F0FBEC" "#2F6B2A" "Tiny Chef" "Cook tiny meals for tiny guests" \
  '<circle cx="65" cy="70" r="35" fill="#FFFFFF"/><circle cx="100" cy="50" r="42" fill="#FFFFFF"/><circle cx="135" cy="70" r="35" fill="#FFFFFF"/><rect x="60" y="70" width="80" height="60" rx="8" fill="#FFFFFF"/><rect x="55" y="140" width="90" height="40" rx="12" fill="#F28C38"/>'
picture 5 1000 500 "#CDEBFA" "#EAF7FD" "#145C7A" "Bubble Pop" "Pop them all before they float away" \
  '<circle cx="60" cy="120" r="50" fill="#7FD3F7"/><circle cx="140" cy="80" r="40" fill="#A6E3FF"/><circle cx="150" cy="160" r="25" fill="#55C2F0"/><circle cx="45" cy="100" r="12" fill="#FFFFFF" fill-opacity="0.8"/><circle cx="128" cy="66" r="9" fill="#FFFFFF" fill-opacity="0.8"/>'
picture 6 500 500 "#FBD3E0" "#FFEFF4" "#8C1C47" "Heart Notes" "Little notes for the ones you love" \
  '<rect x="30" y="40" width="140" height="130" rx="14" fill="#FFFFFF"/><rect x="50" y="70" width="100" height="10" rx="5" fill="#F5A3BE"/><rect x="50" y="95" width="80" height="10" rx="5" fill="#F5A3BE"/><path d="M100 170 C60 140 40 120 55 100 C68 85 90 92 100 110 C110 92 132 85 145 100 C160 120 140 140 100 170 Z" fill="#E0245E"/>'
picture 7 600 1000 "#FFDCE6" "#FFF1F5" "#A3123F" "Heartfill" "The love test for two names" \
  '<path d="M100 185 C40 140 5 105 20 60 C35 20 85 20 100 60 C115 20 165 20 180 60 C195 105 160 140 100 185 Z" fill="#F7B6C9"/><path d="M100 185 C40 140 10 110 15 100 L185 100 C190 110 160 140 100 185 Z" fill="#E0245E"/>'
picture 8 720 1280 "#BDEFE8" "#E3FAF6" "#14635A" "Ocean Count" "Count the fish, learn the numbers" \
  '<ellipse cx="95" cy="100" rx="65" ry="42" fill="#FF9F5A"/><polygon points="150,100 195,65 195,135" fill="#FF9F5A"/><circle cx="65" cy="90" r="9" fill="#2D2D2D"/><circle cx="40" cy="30" r="10" fill="#FFFFFF" fill-opacity="0.7"/><circle cx="60" cy="12" r="6" fill="#FFFFFF" fill-opacity="0.7"/>'
picture 9 300 450 "#E4DAFF" "#F3EEFF" "#4B2E9A" "Rocket Words" "Spell words, fly higher" \
  '<path d="M100 10 C140 50 145 110 130 150 L70 150 C55 110 60 50 100 10 Z" fill="#FFFFFF"/><circle cx="100" cy="80" r="18" fill="#8E7CFF"/><polygon points="70,120 40,165 72,150" fill="#FF7A7A"/><polygon points="130,120 160,165 128,150" fill="#FF7A7A"/><polygon points="80,152 100,195 120,152" fill="#FFC531"/>'
picture 10 640 960 "#FFE4C9" "#FFF3E6" "#7A4213" "Kitty Clock" "Wake up with a purr" \
  '<polygon points="40,70 55,10 90,45" fill="#F4A259"/><polygon points="160,70 145,10 110,45" fill="#F4A259"/><circle cx="100" cy="110" r="80" fill="#F4A259"/><circle cx="100" cy="110" r="60" fill="#FFFFFF"/><rect x="96" y="65" width="8" height="50" rx="4" fill="#5A3A1A"/><rect x="96" y="106" width="40" height="8" rx="4" fill="#5A3A1A"/>'
picture 11 1200 800 "#D9F1FF" "#F0FAFF" "#1D4E89" "Rainbow Run" "Run along the rainbow road" \
  '<path d="M10 160 A90 90 0 0 1 190 160" fill="none" stroke="#FF6B6B" stroke-width="18"/><path d="M28 160 A72 72 0 0 1 172 160" fill="none" stroke="#FFC531" stroke-width="18"/><path d="M46 160 A54 54 0 0 1 154 160" fill="none" stroke="#5DBB63" stroke-width="18"/><path d="M64 160 A36 36 0 0 1 136 160" fill="none" stroke="#4FA3FF" stroke-width="18"/>'

# The iOS slots show the same pictures.
for n in $(seq 0 11); do ln -sf "_house_aZOP$n.png" "_house_iZOP$n.png"; done
