# Application assets, served from the resource root (":/assets/...").
set(ASSET_FILES
    assets/images/leg_um_ru_cbase_256.png
    assets/fonts/MaterialIcons-Regular.woff
    assets/fonts/MaterialIconsOutlined-Regular.woff
)
