-- Service settings: copy this file to settings.lua (not committed) and put the build's real
-- values in it. Every setting can also come from the environment: PELLOQUIN_ and the name in
-- capitals (PELLOQUIN_CLOUD_BASE_URL, ...), which wins over this file. The file is read as data:
-- plain assignments of texts, nothing else.

-- the maker's cloud host, scheme, host and port ("https://cloud.example.com"): users, leaderboard, achievements, coin gifts, the coin service and push tokens
cloud_base_url = "https://cloud.example.invalid"
-- the cloud client key (32 letters and digits)
cloud_client_key = "00000000000000000000000000000000"
-- the news ticker's host, scheme, host and port
ticker_base_url = "https://cloud.example.invalid"
-- the analytics service's address, its path ending in "/api/v1/" (plain HTTP)
analytics_base_url = "http://analytics.example.invalid/api/v1/"
-- the analytics account key (4 lower-case letters)
analytics_api_key = "abcd"
-- the analytics API secret (8 letters and digits)
analytics_api_secret = "00000000"
-- the app id sent with every analytics request (field i)
analytics_app_id = "com.example.pelloquin"
-- the third push channel of the iOS build
push_ios_channel = "pelloquin-ios"
-- the push service's sender account on Android (an e-mail address)
push_android_sender = "push@example.invalid"
-- the legacy high-score service's address: http, port 6767, path "/user_id_1_" and its access token
osmer_cloud_url = "http://scores.example.invalid:6767/user_id_1_00000000"
-- the social network's application id (15 digits)
facebook_app_id = "000000000000000"
-- the social network's OAuth dialog page (the web-view log-in)
facebook_oauth_url = "https://social.example.invalid/dialog/oauth"
-- the social network's feed dialog page (the web-view post)
facebook_feed_url = "https://social.example.invalid/dialog/feed"
-- the address that opens the social network's own app for a log-in
facebook_app_switch_url = "fbauth://authorize"
-- the social network's dialog-success return address
facebook_success_url = "https://social.example.invalid/connect/login_success.html"
-- the offer network's web host (https, scheme, host and port)
tapjoy_base_url = "https://offers.example.invalid"
-- the offer network's iOS app id (a UUID)
tapjoy_ios_app_id = "00000000-0000-0000-0000-000000000000"
-- the offer network's iOS secret key (20 letters and digits)
tapjoy_ios_secret_key = "00000000000000000000"
-- the offer network's Android app id (a UUID)
tapjoy_android_app_id = "00000000-0000-0000-0000-000000000000"
-- the offer network's Android secret key (20 letters and digits)
tapjoy_android_secret_key = "00000000000000000000"
-- the video-ad network's Android app id
adcolony_android_app_id = "app0000000000000000000000"
-- the Android video zone of the free-coin videos
adcolony_android_free_coins_zone = "vz0000000000000000000000"
-- the Android video zone of the resume offer
adcolony_android_resume_zone = "vz0000000000000000000000"
-- the crash reporter's iOS app id (24 hexadecimal digits)
crittercism_ios_app_id = "000000000000000000000000"
-- the crash reporter's iOS API key
crittercism_ios_api_key = "00000000000000000000000000000000"
-- the crash reporter's iOS API secret
crittercism_ios_api_secret = "00000000000000000000000000000000"
-- the crash reporter's Android app id
crittercism_android_app_id = "000000000000000000000000"
-- the crash reporter's Kindle app id
crittercism_amazon_app_id = "000000000000000000000000"

-- the game's handle on the social network, named in the share texts
social_handle = "@example"
-- the largest reply body any service may send, in bytes (4194304 when absent); a larger reply fails
http_max_reply_bytes = "4194304"

-- the game's web address, sent with tweets, shares and feed posts
game_web_url = "https://pelloquin.example.invalid"
-- the game's review page in the iOS app store
market_ios_url = "https://apps.example.invalid/pelloquin/review"
-- the game's page in the Android market
market_android_url = "https://market.example.invalid/details?id=com.example.pelloquin"
