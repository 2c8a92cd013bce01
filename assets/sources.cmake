# Application assets, served from the resource root (":/assets/...").
set(ASSET_FILES
    assets/images/leg_um_ru_cbase_256.png
    assets/images/leg_um_ru_cbase_256@2x.png
    assets/fonts/MaterialIcons-Regular.ttf
    assets/fonts/MaterialIconsOutlined-Regular.ttf
)
list(APPEND ASSET_FILES assets/cities.json)
# Drawn by tools/assetgen; regenerate with `cmake --build <build dir> --target assets`.
list(APPEND ASSET_FILES
    assets/images/mgram_mask_540.png
    assets/images/mgram_mask_630.png
    assets/images/mgram_mask_540@2x.png
    assets/images/mgram_mask_630@2x.png
    assets/images/transp_mask.png
    assets/images/qrcode-transp.png
    assets/images/qrcode-transp@2x.png
    assets/images/info.png
    assets/icons/skyfold.png
)
